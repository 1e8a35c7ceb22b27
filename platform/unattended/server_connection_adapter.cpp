// SPDX-License-Identifier: MIT
#include "platform/unattended/server_connection_adapter.h"

#include "platform/local/local_connection.h"
#include "platform/settings/server_settings.h"
#include "platform/sql/odbc_connection.h"

namespace platform::unattended {

// Reads the server settings on every call and gives the caller a new connection to own: ODBC when
// the adapter is exactly "odbc", the local one for any other value.
std::unique_ptr<platform::Connection> ProgramConnection() {
  const auto server = platform::settings::ReadServerSettings();
  if (server.adapter == "odbc") {
    return std::make_unique<platform::sql::OdbcConnection>(server.odbcDriver);
  }
  return std::make_unique<platform::local::LocalConnection>();
}

}  // namespace platform::unattended
