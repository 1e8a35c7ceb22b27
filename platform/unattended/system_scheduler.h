// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/unattended.h"
#include "platform/unattended/command_runner.h"

namespace platform::unattended {

// This system's scheduler: the Windows scheduler on Windows, a systemd user timer or cron
// elsewhere.
std::unique_ptr<platform::Scheduler> SystemScheduler(CommandRunner& runner);

}  // namespace platform::unattended
