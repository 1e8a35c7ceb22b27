// SPDX-License-Identifier: MIT
#include "platform/unattended/linux_scheduler.h"
#include "platform/unattended/system_scheduler.h"

namespace platform::unattended {

// Builds the scheduler over the user's unit folder; it keeps a reference to the runner, which must
// outlive it.
std::unique_ptr<platform::Scheduler> SystemScheduler(CommandRunner& runner) {
  return std::make_unique<LinuxScheduler>(UserUnitFolder(), runner);
}

}  // namespace platform::unattended
