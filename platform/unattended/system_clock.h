// SPDX-License-Identifier: MIT
#pragma once

#include "platform/unattended.h"

namespace platform::unattended {

// The system's steady clock.
class SystemClock final : public platform::Clock {
 public:
  std::int64_t Milliseconds() override;
};

}  // namespace platform::unattended
