// SPDX-License-Identifier: MIT
// utilbd-osql: the stand-in server's command-line client; called sqlcmd, it plays SQLCMD.
#include <filesystem>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/local/client/osql_client.h"
#include "platform/os/console_text.h"
#include "platform/os/program_arguments.h"

// Runs the client on the program's arguments and returns its exit status, choosing between its two
// guises by the name it was called by.
int main(int argc, char* argv[]) {
  std::vector<std::string> arguments = platform::os::ProgramArguments(argc, argv);
  // stem() drops folder and extension, so sqlcmd.exe matches too.
  const std::string name = argc > 0 ? std::filesystem::path(argv[0]).stem().string() : "";
  if (common::EqualsIgnoringAsciiCase(name, "sqlcmd")) {
    // Goes first because OptionReader accepts --sqlcmd only there.
    arguments.insert(arguments.begin(), "--sqlcmd");
  }
  return platform::local::RunOsqlClient(arguments, platform::os::ConsoleOut(),
                                        platform::os::ConsoleErr());
}
