#include "platform/local/client/osql_options.h"

namespace platform::local {

const char* const kOsqlUsage =
    "usage: osql [-U login id] [-P password] [-E trusted connection] [-d use database name] "
    "[-Q \"cmdline query\" and exit]";

namespace {

class OptionReader {
 public:
  explicit OptionReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  OsqlOptions Read() {
    OsqlOptions options;
    for (; at_ < arguments_.size(); ++at_) {
      const std::string& argument = arguments_[at_];
      if (argument.size() < 2 || argument[0] != '-') {
        throw OsqlUsageError("osql: unknown option " + argument);
      }
      Apply(argument[1], argument.substr(2), options);
    }
    if (options.query && options.query->empty()) {
      throw OsqlUsageError("osql: -Q requires a query");
    }
    if (!options.query) throw OsqlUsageError("osql: -Q \"cmdline query\" is required");
    return options;
  }

 private:
  void Apply(char letter, const std::string& attached, OsqlOptions& options) {
    switch (letter) {
      case 'E':
        if (!attached.empty()) throw Unknown(letter);
        options.trusted = true;
        return;
      case 'U':
        options.login = Value(letter, attached, true);
        return;
      case 'P':
        options.password = Value(letter, attached, false);
        return;
      case 'd':
        options.database = Value(letter, attached, true);
        return;
      case 'Q':
        options.query = Value(letter, attached, true);
        return;
      default:
        throw Unknown(letter);
    }
  }

  // The value written after the letter, else the next argument. A bare -P as the last argument
  // is an empty password.
  std::string Value(char letter, const std::string& attached, bool required) {
    if (!attached.empty()) return attached;
    const bool nextIsValue =
        at_ + 1 < arguments_.size() && (required || !arguments_[at_ + 1].starts_with('-'));
    if (nextIsValue) return arguments_[++at_];
    if (required) {
      throw OsqlUsageError(std::string("osql: option -") + letter + " requires an argument");
    }
    return "";
  }

  static OsqlUsageError Unknown(char letter) {
    return OsqlUsageError(std::string("osql: unknown option -") + letter);
  }

  const std::vector<std::string>& arguments_;
  std::size_t at_ = 0;
};

}  // namespace

OsqlOptions ParseOsqlOptions(const std::vector<std::string>& arguments) {
  return OptionReader(arguments).Read();
}

}  // namespace platform::local
