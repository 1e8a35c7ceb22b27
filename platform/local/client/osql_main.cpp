// utilbd-osql: the stand-in server's command-line client.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/local/client/osql_options.h"
#include "platform/local/client/osql_output.h"
#include "platform/local/engine/local_server.h"
#include "platform/local/engine/server_error.h"
#include "platform/local/storage/instance.h"

#ifdef _WIN32
#include <windows.h>

// Needs the types of windows.h.
#include <shellapi.h>

#include <QString>
#endif

namespace {

using platform::local::LocalServer;
using platform::local::OsqlOptions;

std::string Password(const OsqlOptions& options) {
  if (options.password) return *options.password;
  if (const char* password = std::getenv("OSQLPASSWORD")) return password;
  std::cout << "Password: " << std::flush;
  std::string typed;
  std::getline(std::cin, typed);
  return typed;
}

// Without -E or -U the client uses Windows authentication, as the real one does.
std::string LogIn(LocalServer& server, const OsqlOptions& options) {
  if (options.trusted || !options.login) return "master";
  return server.CheckLogin(*options.login, Password(options));
}

int Run(const OsqlOptions& options) {
  try {
    LocalServer server(platform::local::DefaultInstanceFolder());
    const std::string defaultDatabase = LogIn(server, options);
    const std::string database = server.DatabaseName(options.database.value_or(defaultDatabase));
    std::cout << platform::local::FormatReply(server.Run(*options.query, {}, database));
    return EXIT_SUCCESS;
  } catch (const platform::local::ServerError& error) {
    std::cout << platform::local::FormatServerError(error, platform::local::LocalServerName());
  } catch (const std::exception& error) {
    std::cout << error.what() << "\n";
  }
  return EXIT_FAILURE;
}

#ifdef _WIN32
// From the wide command line: argv holds the ANSI code page, which loses what it cannot hold.
std::vector<std::string> Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide && i < count; ++i) {
    arguments.push_back(QString::fromWCharArray(wide[i]).toStdString());
  }
  ::LocalFree(wide);
  return arguments;
}
#else
std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}
#endif

}  // namespace

int main(int argc, char* argv[]) {
  try {
    return Run(platform::local::ParseOsqlOptions(Arguments(argc, argv)));
  } catch (const platform::local::OsqlUsageError& error) {
    std::cerr << error.what() << "\n" << platform::local::kOsqlUsage << "\n";
    return EXIT_FAILURE;
  }
}
