// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace platform::local {

// True when two paths name the same file as the system's file names compare: on Windows
// ignoring letter case (X_log.LDF and x_LOG.ldf are one file), elsewhere byte for byte. Both
// are taken as given (normalise them first).
bool SameFileName(const std::filesystem::path& left, const std::filesystem::path& right);

}  // namespace platform::local
