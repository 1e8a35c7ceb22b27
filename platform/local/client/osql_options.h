// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::local {

// What the command line asks of the client.
enum class OsqlRequest { kRunQuery, kShowHelp, kShowVersion };

// The client's options: -E, -U<login>, -P<password>, -S <server>, -d <database>,
// -Q "<statement>", -b (accepted, as the scripts pass it: any server error gives exit status 1
// with or without it). Values may follow their letter directly or as the next argument; letters
// are case-sensitive. "-?" or "--help" asks for the usage summary and "--version" for the
// version, whatever else is given. "--sqlcmd", first, makes it play SQLCMD.
struct OsqlOptions {
  OsqlRequest request = OsqlRequest::kRunQuery;
  bool sqlcmd = false;
  bool trusted = false;
  bool abortOnError = false;
  std::optional<std::string> server;
  std::optional<std::string> login;
  std::optional<std::string> password;
  std::optional<std::string> database;
  std::optional<std::string> query;
};

// A command line the client does not accept; what() is the client's complaint, naming the whole
// offending argument.
class OsqlUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the program name. Raises OsqlUsageError.
OsqlOptions ParseOsqlOptions(const std::vector<std::string>& arguments);

// What the client calls itself in its messages: "osql" or "sqlcmd".
const char* ClientName(const OsqlOptions& options);

// The usage summary: printed for -? and --help, and after a usage error.
extern const char* const kOsqlUsage;

}  // namespace platform::local
