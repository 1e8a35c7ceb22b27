// SPDX-License-Identifier: MIT
#include "platform/local/client/osql_options.h"

namespace platform::local {

const char* const kOsqlUsage =
    "usage: osql [--sqlcmd] [-U login id] [-P password] [-E trusted connection]\n"
    "            [-S server] [-d use database name] [-Q \"cmdline query\" and exit]\n"
    "            [-b on error batch abort]\n"
    "            [-? show syntax summary] [--version]\n"
    "  --sqlcmd   plays SQLCMD, the client of later servers (also when called\n"
    "             sqlcmd): the password variable is then SQLCMDPASSWORD\n"
    "  -U login   log in with that server login (SA, or one added with SP_ADDLOGIN)\n"
    "  -P pass    the login's password; a bare -P is an empty one; without -P the\n"
    "             password is taken from OSQLPASSWORD, else asked for on standard\n"
    "             input\n"
    "  -S server  the server: this computer's name, then \\INSTANCE for a named\n"
    "             instance, and ,PORT when a port is named (default: this computer's\n"
    "             default instance)\n"
    "  -E         trusted connection, also used when neither -E nor -U is given\n"
    "  -d name    the database the query runs in (default: the login's default\n"
    "             database)\n"
    "  -Q query   runs the query and exits; required\n"
    "  -b         accepted; any server error gives exit status 1, with or without it\n"
    "  -?, --help shows this summary\n"
    "  --version  shows the version\n"
#ifdef _WIN32
    "The server is the local stand-in whose instance folder is %UTILBD_INSTANCE%,\n"
    "else %LOCALAPPDATA%\\utilbd\\instance. Exit status: 0 done, 1 the server refused\n"
    "or failed, 2 a wrong command line.";
#else
    "The server is the local stand-in whose instance folder is $UTILBD_INSTANCE,\n"
    "else ~/.local/share/utilbd/instance. Exit status: 0 done, 1 the server refused\n"
    "or failed, 2 a wrong command line.";
#endif

namespace {

std::optional<OsqlRequest> RequestNamedBy(const std::string& argument) {
  if (argument == "-?" || argument == "--help") return OsqlRequest::kShowHelp;
  if (argument == "--version") return OsqlRequest::kShowVersion;
  return std::nullopt;
}

// Good for a single Read, since `at_` is not set back. It holds a reference to the arguments,
// which must outlive it.
class OptionReader {
 public:
  explicit OptionReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  OsqlOptions Read() {
    OsqlOptions options;
    // Accepted in first place only; further on, the test for a second dash refuses it.
    if (!arguments_.empty() && arguments_[0] == "--sqlcmd") {
      options.sqlcmd = true;
      ++at_;
    }
    for (; at_ < arguments_.size(); ++at_) {
      const std::string& argument = arguments_[at_];
      // The length test comes first, so Apply can rely on a character at position 1. A lone "-", a
      // bare word and a "--" option end here.
      if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') {
        throw Unknown(argument);
      }
      Apply(argument, options);
    }
    // An empty query, as in -Q "", gets a complaint of its own, apart from that for a missing -Q.
    if (options.query && options.query->empty()) {
      throw OsqlUsageError("osql: -Q requires a query");
    }
    if (!options.query) throw OsqlUsageError("osql: -Q \"cmdline query\" is required");
    return options;
  }

 private:
  // An option given twice keeps its last value, as each case simply overwrites the field.
  void Apply(const std::string& argument, OsqlOptions& options) {
    const std::string attached = argument.substr(2);
    switch (argument[1]) {
      case 'E':
        // Flags cannot be joined: -Eb is refused and not read as -E -b.
        if (!attached.empty()) throw Unknown(argument);
        options.trusted = true;
        return;
      case 'b':
        if (!attached.empty()) throw Unknown(argument);
        options.abortOnError = true;
        return;
      case 'U':
        options.login = Value(argument, true);
        return;
      case 'P':
        options.password = Value(argument, false);
        return;
      case 'd':
        options.database = Value(argument, true);
        return;
      case 'S':
        options.server = Value(argument, true);
        return;
      case 'Q':
        options.query = Value(argument, true);
        return;
      default:
        throw Unknown(argument);
    }
  }

  // The value written after the letter, else the next argument. A bare -P as the last argument,
  // or before another option, is an empty password.
  std::string Value(const std::string& argument, bool required) {
    if (argument.size() > 2) return argument.substr(2);
    // A required value is taken even when it starts with a dash: -Q -E makes "-E" the query, while
    // -P -E leaves an empty password and -E still to be read. A password that starts with a dash
    // must therefore be attached, as in -P-x.
    const bool nextIsValue =
        at_ + 1 < arguments_.size() && (required || !arguments_[at_ + 1].starts_with('-'));
    if (nextIsValue) return arguments_[++at_];
    if (required) throw OsqlUsageError("osql: option " + argument + " requires an argument");
    return "";
  }

  static OsqlUsageError Unknown(const std::string& argument) {
    return OsqlUsageError("osql: unknown option " + argument);
  }

  const std::vector<std::string>& arguments_;
  std::size_t at_ = 0;
};

}  // namespace

const char* ClientName(const OsqlOptions& options) {
  return options.sqlcmd ? "sqlcmd" : "osql";
}

OsqlOptions ParseOsqlOptions(const std::vector<std::string>& arguments) {
  // Runs ahead of the reader's checks, so a line it would refuse still gets its help, and --help
  // counts even where a value is expected, as in -Q --help.
  for (const std::string& argument : arguments) {
    if (const std::optional<OsqlRequest> request = RequestNamedBy(argument)) {
      OsqlOptions options;
      options.request = *request;
      return options;
    }
  }
  return OptionReader(arguments).Read();
}

}  // namespace platform::local
