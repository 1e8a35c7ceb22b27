// SPDX-License-Identifier: MIT
#include "catalogue/program_connection.h"

#include "catalogue/connection_string.h"
#include "catalogue/database_list.h"
#include "catalogue/server_facts.h"

namespace catalogue {

// Resolves the server's and the computer's names, opens the connection with the string built from
// them, and hands both back so that LoadDatabaseList can pass the same pair to ReadServerFacts; an
// error from Open propagates and no names are returned.
ConnectedServer OpenProgramConnection(platform::Connection& connection,
                                      platform::Settings& settings, platform::System& system) {
  ConnectedServer connected{ServerName(settings, system), LocalComputerName(system)};
  connection.Open(ProgramConnectionString(settings, connected.computer, connected.server));
  return connected;
}

}  // namespace catalogue
