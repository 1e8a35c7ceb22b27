// SPDX-License-Identifier: MIT
#include "app/program_connection.h"

#include "platform/local/local_connection.h"
#include "platform/sql/odbc_connection.h"

namespace app {

// Picks the ODBC connection for an adapter spelled exactly "odbc"; other values, an empty or
// differently cased one included, get the local connection.
std::unique_ptr<platform::Connection> ProgramConnection(
    const platform::settings::ServerSettings& server) {
  if (server.adapter == "odbc") {
    return std::make_unique<platform::sql::OdbcConnection>(server.odbcDriver);
  }
  return std::make_unique<platform::local::LocalConnection>();
}

}  // namespace app
