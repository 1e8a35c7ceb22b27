// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/local/client/osql_options.h"

namespace platform::local {

inline constexpr int kOsqlExitDone = 0;
inline constexpr int kOsqlExitFailed = 1;
inline constexpr int kOsqlExitUsage = 2;

// The client, run in the calling process: parses the arguments (the program name left out),
// logs in, runs the query against the instance of DefaultInstanceFolder() and prints the reply
// or the server's error to out; usage errors go to err. A password missing from both -P and
// OSQLPASSWORD is asked for on out and read from standard input. Returns kOsqlExitDone,
// kOsqlExitFailed or kOsqlExitUsage, the exit status of utilbd-osql.
int RunOsqlClient(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// A server login's password as the client takes it: -P, else the client's variable
// (OSQLPASSWORD, SQLCMDPASSWORD), else asked for on out and read from standard input.
std::string OsqlPassword(const OsqlOptions& options, std::ostream& out);

}  // namespace platform::local
