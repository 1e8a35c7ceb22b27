// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/settings.h"

namespace catalogue {

// The stored connection string before start-up puts the computer's name in place of "localhost".
std::string StoredConnectionString(const std::string& workstation);

// Replaces the first "localhost" (exact case) by the computer's name.
std::string WithComputerName(std::string_view connectionString, std::string_view computerName);

// Puts a SQL login, "User ID" and "Password", in place of "Integrated Security=SSPI", each value
// quoted so that it is read back exactly, whatever it holds.
std::string WithSqlLogin(std::string_view connectionString, std::string_view login,
                         std::string_view password);

// A connection login whose password cannot be had: not set, or the store does not answer; what()
// says so and how to set it.
class ConnectionPasswordMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The connection string the program connects with: a trusted connection to `server`, or the
// settings' SQL login with its password (ConnectionPasswordMissing when that cannot be had).
std::string ProgramConnectionString(platform::Settings& settings, const std::string& computer,
                                    const std::string& server);

}  // namespace catalogue
