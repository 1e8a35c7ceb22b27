// SPDX-License-Identifier: MIT
#include "platform/qt/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace platform::qt {

std::size_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return std::max(1, CPU_COUNT(&set));
  }
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace platform::qt
