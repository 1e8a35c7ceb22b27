// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace platform::sql {

// A SQL login of the server and its password.
struct SqlLogin {
  std::string name;
  std::string password;
};

// Where the client's lines go over ODBC: the driver (its name in odbcinst.ini), the server for
// a line without -S (this computer), and the login a trusted (-E) line logs in with, as this
// machine has no Windows identity a server knows; `trustedLogin` raises, with what() saying
// how to set one, when there is none.
struct OdbcClientTarget {
  std::string driver;
  std::string defaultServer;
  std::function<SqlLogin()> trustedLogin;
};

// The command-line client (OSQL, or SQLCMD with --sqlcmd first) with the stand-in's options and
// output (platform/local/client), run in this process against a real server through the
// ODBC driver: the server's messages with their number, level, state, server and line, the
// rows as a table; exit status 0, 1 when the server or the driver reported an error or the login
// failed, 2 for a wrong command line (named on err).
int RunOsqlOverOdbc(const std::vector<std::string>& arguments, const OdbcClientTarget& target,
                    std::ostream& out, std::ostream& err);

}  // namespace platform::sql
