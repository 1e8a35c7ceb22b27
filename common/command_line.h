// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common {

// Splits a command line into its arguments: runs of characters of code 32 or below separate
// them outside double quotes; a double-quoted stretch may hold blanks and loses its quotes.
// So an unquoted path with blanks yields only its first word.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace common
