// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace platform::os {

// Whether this user can create a file there, found by creating and removing one, which also
// answers for read-only mounts, access lists and Windows' protected folders.
bool CanCreateFilesIn(const std::string& folder);

// The generic per-user data folder's "utilbd" (the one the stand-in's instance lives in),
// created when missing, with the platform's separators. Raises SystemError.
std::string UserScriptFolder();

}  // namespace platform::os
