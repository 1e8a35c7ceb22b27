// SPDX-License-Identifier: MIT
#include "platform/local/client/osql_client.h"

#include <algorithm>
#include <cstdlib>

#include "platform/local/client/osql_options.h"
#include "platform/local/client/osql_output.h"
#include "platform/local/engine/local_server.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/server_identity.h"
#include "platform/os/console_text.h"
#include "utilbd_version.h"

namespace platform::local {
namespace {

// Without -E or -U the client uses Windows authentication, as the real one does.
std::string LogIn(LocalServer& server, const OsqlOptions& options, std::ostream& out) {
  if (options.trusted || !options.login) return "master";
  return server.CheckLogin(*options.login, OsqlPassword(options, out));
}

// Each client's words for a server it cannot reach.
std::string CannotConnect(const OsqlOptions& options) {
  if (options.sqlcmd) {
    return "Sqlcmd: Error: Microsoft SQL Server Native Client : Named Pipes Provider: Could not "
           "open a connection to SQL Server [2]. .\n";
  }
  return "[DBNETLIB]SQL Server does not exist or access denied.\n"
         "[DBNETLIB]ConnectionOpen (Connect()).\n";
}

int RunQuery(const OsqlOptions& options, std::ostream& out) {
  std::string serverName = LocalServerName();
  try {
    const ServerIdentity identity = ReadServerIdentity(DefaultInstanceFolder());
    // Without -S the client reaches the default instance only.
    if (!ReachesInstance(options.server.value_or("."), identity)) {
      out << CannotConnect(options);
      return kOsqlExitFailed;
    }
    serverName = ServerNameOf(identity);
    LocalServer server(DefaultInstanceFolder());
    const std::string defaultDatabase = LogIn(server, options, out);
    server.Use(options.database.value_or(defaultDatabase));
    // Progress messages are shown as they come, as the real client shows them.
    const auto shown = [&out](const std::string& message) { out << message << "\n" << std::flush; };
    const BatchReply batch = server.RunBatch(*options.query, {}, shown);
    out << FormatBatch(batch, serverName);
    const bool failed = std::any_of(batch.statements.begin(), batch.statements.end(),
                                    [](const StatementOutcome& outcome) { return outcome.error; });
    return failed ? kOsqlExitFailed : kOsqlExitDone;
  } catch (const ServerError& error) {
    out << FormatServerError(error, serverName);
  } catch (const std::exception& error) {
    out << error.what() << "\n";
  }
  return kOsqlExitFailed;
}

}  // namespace

std::string OsqlPassword(const OsqlOptions& options, std::ostream& out) {
  if (options.password) return *options.password;
  const char* variable = options.sqlcmd ? "SQLCMDPASSWORD" : "OSQLPASSWORD";
  if (const char* password = std::getenv(variable)) return password;
  out << "Password: " << std::flush;
  return platform::os::ReadConsoleLine(platform::os::Echo::kOn).value_or("");
}

int RunOsqlClient(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  OsqlOptions options;
  try {
    options = ParseOsqlOptions(arguments);
  } catch (const OsqlUsageError& error) {
    err << error.what() << "\n" << kOsqlUsage << "\n";
    return kOsqlExitUsage;
  }
  switch (options.request) {
    case OsqlRequest::kShowHelp:
      out << kOsqlUsage << "\n";
      return kOsqlExitDone;
    case OsqlRequest::kShowVersion:
      out << "utilbd-osql " << UTILBD_VERSION << "\n";
      return kOsqlExitDone;
    case OsqlRequest::kRunQuery:
      break;
  }
  const int status = RunQuery(options, out);
  out.flush();
  return status;
}

}  // namespace platform::local
