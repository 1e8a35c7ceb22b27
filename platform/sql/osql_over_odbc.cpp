// SPDX-License-Identifier: MIT
#include "platform/sql/osql_over_odbc.h"

#include <optional>

#include "common/connection_attributes.h"
#include "platform/local/client/osql_client.h"
#include "platform/local/client/osql_options.h"
#include "platform/local/client/osql_output.h"
#include "platform/sql/odbc_connection_string.h"
#include "platform/sql/odbc_session.h"
#include "utilbd_version.h"

namespace platform::sql {
namespace {

using platform::local::OsqlOptions;

// FreeTDS, through unixODBC, passes on a message's number, text and server but not its level,
// state or line; such an error shows what most of the server's errors carry.
constexpr int kUnknownLevel = 16;
constexpr int kUnknownState = 1;

// A message as the stand-in's client prints it: the text of an informational one, the numbered
// form of an error; a message of the driver itself (no number) is its text alone.
std::string Formatted(const OdbcMessage& message, const std::string& server) {
  if (!message.error || message.number == 0) return message.text + "\n";
  const platform::local::ServerMessage numbered{
      message.number, message.level.value_or(kUnknownLevel), message.state.value_or(kUnknownState),
      message.text};
  return platform::local::FormatServerMessage(
      numbered, message.server.empty() ? server : message.server, message.line.value_or(1));
}

std::string ConnectionString(const OdbcClientTarget& target, const std::string& server,
                             const SqlLogin& login, const std::optional<std::string>& database) {
  std::string oledb = "Data Source=" + common::QuotedOleDbValue(server) +
                      ";User ID=" + common::QuotedOleDbValue(login.name) +
                      ";Password=" + common::QuotedOleDbValue(login.password);
  if (database) oledb += ";Initial Catalog=" + common::QuotedOleDbValue(*database);
  return OdbcConnectionString(oledb, target.driver);
}

// Without -E or -U the client makes a trusted connection, as the real one does.
SqlLogin LoginOf(const OsqlOptions& options, const OdbcClientTarget& target, std::ostream& out) {
  if (options.trusted || !options.login) return target.trustedLogin();
  return {*options.login, platform::local::OsqlPassword(options, out)};
}

int RunQuery(const OsqlOptions& options, const OdbcClientTarget& target, std::ostream& out) {
  const std::string server = options.server.value_or(target.defaultServer);
  try {
    const SqlLogin login = LoginOf(options, target, out);
    OdbcSession session(ConnectionString(target, server, login, options.database));
    const bool done = session.Run(
        *options.query,
        [&](const OdbcMessage& message) { out << Formatted(message, server) << std::flush; },
        [&](const platform::RowSet& rows) { out << platform::local::FormatRows(rows); });
    return done ? platform::local::kOsqlExitDone : platform::local::kOsqlExitFailed;
  } catch (const OdbcConnectFailure& failure) {
    // The server's refusal, as the real client shows it; the driver's own words only when the
    // server said nothing (no server there).
    bool fromServer = false;
    for (const OdbcMessage& message : failure.Messages()) fromServer |= message.number != 0;
    for (const OdbcMessage& message : failure.Messages()) {
      if (message.error && (message.number != 0 || !fromServer)) {
        out << Formatted(message, server);
      }
    }
  } catch (const std::exception& error) {
    out << error.what() << "\n";
  }
  return platform::local::kOsqlExitFailed;
}

}  // namespace

int RunOsqlOverOdbc(const std::vector<std::string>& arguments, const OdbcClientTarget& target,
                    std::ostream& out, std::ostream& err) {
  OsqlOptions options;
  try {
    options = platform::local::ParseOsqlOptions(arguments);
  } catch (const platform::local::OsqlUsageError& error) {
    err << error.what() << "\n" << platform::local::kOsqlUsage << "\n";
    return platform::local::kOsqlExitUsage;
  }
  switch (options.request) {
    case platform::local::OsqlRequest::kShowHelp:
      out << platform::local::kOsqlUsage << "\n";
      return platform::local::kOsqlExitDone;
    case platform::local::OsqlRequest::kShowVersion:
      out << "utilbd-osql " << UTILBD_VERSION << "\n";
      return platform::local::kOsqlExitDone;
    case platform::local::OsqlRequest::kRunQuery:
      break;
  }
  const int status = RunQuery(options, target, out);
  out.flush();
  return status;
}

}  // namespace platform::sql
