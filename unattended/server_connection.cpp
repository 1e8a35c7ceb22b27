// SPDX-License-Identifier: MIT
#include "unattended/server_connection.h"

#include <string>

#include "catalogue/database_list.h"

namespace unattended {

// Finds the computer and server names, builds the connection string from them and opens the
// connection. The version is read last because it is queried over that open connection.
int ConnectToServer(platform::Connection& connection, platform::System& system,
                    platform::Settings& settings) {
  const std::string computer = catalogue::LocalComputerName(system);
  const std::string server = catalogue::ServerName(settings, system);
  connection.Open(catalogue::ProgramConnectionString(settings, computer, server));
  return catalogue::ReadServerVersion(connection).major;
}

}  // namespace unattended
