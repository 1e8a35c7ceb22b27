// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace catalogue {

// The stored connection string before start-up puts the computer's name in place of "localhost".
std::string StoredConnectionString(const std::string& workstation);

// Replaces the first "localhost" (exact case) by the computer's name.
std::string WithComputerName(std::string_view connectionString, std::string_view computerName);

// Puts a SQL login, "User ID" and "Password", in place of "Integrated Security=SSPI", each value
// quoted so that it is read back exactly, whatever it holds.
std::string WithSqlLogin(std::string_view connectionString, std::string_view login,
                         std::string_view password);

}  // namespace catalogue
