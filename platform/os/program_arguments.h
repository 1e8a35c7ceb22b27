// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace platform::os {

// The arguments after the program's name, in UTF-8. Windows reads them from the wide command
// line: its argv holds the ANSI code page, which loses what that cannot hold.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace platform::os
