// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace platform::os {

// Renames a file, failing with SystemError (reason and both paths) when the target exists.
void RenameNoReplace(const std::string& from, const std::string& to);

#ifndef _WIN32
// The same through a hard link and the removal of the old name, for file systems that refuse
// an exclusive rename.
void RenameByHardLink(const std::string& from, const std::string& to);
#endif

}  // namespace platform::os
