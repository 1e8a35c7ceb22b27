// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/unattended.h"

namespace platform::unattended {

// The file at the path held through the system's lock (flock; LockFileEx on Windows), which the
// system lets go of when the process ends, however it ends. Created for this user alone (0600;
// on Windows the folder's own permissions) when missing; a link, a folder or a device at the
// path raises SystemError. nullptr when another process still holds it after `waitMilliseconds`.
std::unique_ptr<platform::HeldFile> HoldFile(const std::string& path,
                                             std::int64_t waitMilliseconds);

}  // namespace platform::unattended
