// SPDX-License-Identifier: MIT
#pragma once

#include "catalogue/server_facts.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "platform/system.h"

namespace unattended {

// Opens the connection as the program does at start-up (the server setting, else this
// computer; the program's connection string) and reads the server's major version: all a backup
// needs, so a login that may not see the server's files still backs up. Raises
// platform::DatabaseError, or catalogue::ConnectionPasswordMissing for a login without its
// password.
int ConnectToServer(platform::Connection& connection, platform::System& system,
                    platform::Settings& settings);

}  // namespace unattended
