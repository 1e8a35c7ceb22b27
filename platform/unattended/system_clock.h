// SPDX-License-Identifier: MIT
#pragma once

#include "platform/unattended.h"

namespace platform::unattended {

// The local date and time, and the steady clock for durations.
class SystemClock final : public platform::Clock {
 public:
  platform::LocalDateTime Now() override;
  std::int64_t Milliseconds() override;
};

}  // namespace platform::unattended
