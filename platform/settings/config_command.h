#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace platform::settings {

inline constexpr int kConfigDone = 0;
inline constexpr int kConfigFailed = 1;
inline constexpr int kConfigUsage = 2;

// Runs "utilbd-config" with its arguments (the program name left out): set, clear or status.
// Passwords are read from standard input, never from the arguments, and never printed.
// Returns kConfigDone, kConfigFailed (refused or the store failed) or kConfigUsage.
int RunConfigCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err);

}  // namespace platform::settings
