// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The program's first argument is a backup file to import; only a sole "--help" or "--version"
// that names no existing file asks for the help text or the version instead. Returns the text to
// print, or nullopt when the program is to start as usual.
std::optional<std::string> HelpOrVersion(const std::vector<std::string>& arguments,
                                         const std::function<bool(const std::string&)>& fileExists);

// Whether anything, a file or a folder, is at the UTF-8 path; false when it cannot be told.
bool FileExists(const std::string& path);

}  // namespace app
