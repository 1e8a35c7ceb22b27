// SPDX-License-Identifier: MIT
#include <QtCore/QCoreApplication>
#include <string>
#include <vector>

#include "platform/os/console_text.h"
#include "platform/os/program_arguments.h"
#include "platform/settings/config_command.h"

int main(int argc, char* argv[]) {
  // The credential store's jobs run in the application's event loop machinery.
  QCoreApplication application(argc, argv);
  return platform::settings::RunConfigCommand(platform::os::ProgramArguments(argc, argv),
                                              platform::os::ConsoleOut(),
                                              platform::os::ConsoleErr());
}
