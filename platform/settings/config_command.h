// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace platform::settings {

inline constexpr int kConfigDone = 0;
inline constexpr int kConfigFailed = 1;
inline constexpr int kConfigUsage = 2;

// Runs "utilbd-config" with its arguments (the program name left out): set, clear, status,
// --help or --version. Passwords are read from standard input, never from the arguments, and
// never printed. Returns kConfigDone, kConfigFailed (refused, the store failed, or the answer
// could not be written to out) or
// kConfigUsage, after naming on err what is wrong with the command line.
int RunConfigCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err);

}  // namespace platform::settings
