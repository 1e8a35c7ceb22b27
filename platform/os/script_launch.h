// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace platform::os {

// What decides how a script is shown: the display variables, the user's terminal and PATH.
struct LaunchEnvironment {
  std::string display;
  std::string waylandDisplay;
  std::string terminal;
  std::string path;
};

struct LaunchCommand {
  std::string program;
  std::vector<std::string> arguments;

  bool operator==(const LaunchCommand&) const = default;
};

using IsExecutableFile = std::function<bool(const std::string& path)>;

// With a display, `runner script` runs inside the first terminal emulator found ($TERMINAL,
// x-terminal-emulator, xterm); otherwise, or when none is found, the runner runs on its own.
LaunchCommand ChooseLaunchCommand(const std::string& runnerPath, const std::string& scriptPath,
                                  const LaunchEnvironment& environment,
                                  const IsExecutableFile& isExecutable);

LaunchEnvironment EnvironmentOfThisProcess();

// Starts the command in a session of its own, stdin from /dev/null, never waited for, in the
// working folder (this process's current one when empty); the extra variables go into its
// environment only. False when it could not be started.
bool StartDetached(const LaunchCommand& command, const Environment& extraVariables,
                   const std::string& workingFolder);

// Chooses from this process's environment how to run the script with the runner, and starts it.
bool LaunchWithRunner(const std::string& runnerPath, const std::string& scriptPath,
                      const Environment& extraVariables, const std::string& workingFolder);

}  // namespace platform::os
