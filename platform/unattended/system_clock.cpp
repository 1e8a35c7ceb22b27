// SPDX-License-Identifier: MIT
#include "platform/unattended/system_clock.h"

#include <chrono>

namespace platform::unattended {

// Reads a clock that never goes back; only the difference between two readings has a meaning, not
// one alone.
std::int64_t SystemClock::Milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace platform::unattended
