// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/database.h"
#include "platform/settings.h"
#include "platform/system.h"

namespace catalogue {

struct ConnectedServer {
  std::string server;    // ServerName: the setting, else this computer
  std::string computer;  // LocalComputerName
};

// Opens the connection as the program does at start-up: to ServerName, with
// ProgramConnectionString. Raises platform::DatabaseError, or ConnectionPasswordMissing for a
// login without its password.
ConnectedServer OpenProgramConnection(platform::Connection& connection,
                                      platform::Settings& settings, platform::System& system);

}  // namespace catalogue
