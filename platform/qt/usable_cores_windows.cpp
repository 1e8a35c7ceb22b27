// SPDX-License-Identifier: MIT
#include "platform/qt/usable_cores.h"

#include <windows.h>

#include <algorithm>
#include <bitset>
#include <thread>

namespace platform::qt {

// Counts the set bits of the process's affinity mask, so 0b1011 gives 3; a failed call or a zero
// mask falls back to the hardware thread count, at least 1.
std::size_t UsableCores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return std::bitset<sizeof(DWORD_PTR) * 8>(process).count();
  }
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace platform::qt
