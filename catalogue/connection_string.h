// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace catalogue {

// The stored connection string before start-up puts the computer's name in place of "localhost".
std::string StoredConnectionString(const std::string& workstation);

// Replaces the first "localhost" (exact case) by the computer's name.
std::string WithComputerName(std::string_view connectionString, std::string_view computerName);

}  // namespace catalogue
