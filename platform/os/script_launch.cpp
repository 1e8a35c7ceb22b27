// SPDX-License-Identifier: MIT
#include "platform/os/script_launch.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/os/utf8_path.h"

namespace platform::os {
namespace {

// A name with a "/" is taken as a path; otherwise the first executable of that name in PATH.
// Empty PATH entries (the current folder) are not searched.
std::string FindProgram(const std::string& name, const std::string& pathList,
                        const IsExecutableFile& isExecutable) {
  if (name.empty()) return {};
  // A path that is not executable gives an empty result without a search of PATH.
  if (name.find('/') != std::string::npos) return isExecutable(name) ? name : std::string();
  std::size_t start = 0;
  // Start ends one past the size, which stops the loop after the last entry. For "/bin:/usr/bin"
  // (13 characters) it goes 0, 5, 14.
  while (start <= pathList.size()) {
    // Without a further colon find returns npos, the largest size_t, and min turns it into the end
    // of the list.
    const std::size_t end = std::min(pathList.find(':', start), pathList.size());
    std::string folder = pathList.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;
    if (folder.back() != '/') folder += '/';
    if (isExecutable(folder + name)) return folder + name;
  }
  return {};
}

std::string FindTerminal(const LaunchEnvironment& environment,
                         const IsExecutableFile& isExecutable) {
  // The order is the preference. An unset terminal is an empty name, for which FindProgram finds
  // nothing, so the next candidate is tried.
  const std::array<std::string, 3> candidates{environment.terminal, "x-terminal-emulator", "xterm"};
  for (const std::string& candidate : candidates) {
    std::string found = FindProgram(candidate, environment.path, isExecutable);
    if (!found.empty()) return found;
  }
  return {};
}

std::string Variable(const char* name) {
  // getenv returns null for an unset variable, from which no std::string may be built. Unset and
  // empty look the same from here on.
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

bool IsExecutableRegularFile(const std::string& path) {
  std::error_code error;
  // status follows links, so a terminal that is installed as a link is judged by the file it leads
  // to.
  const std::filesystem::file_status status = std::filesystem::status(Utf8Path(path), error);
  if (error || !std::filesystem::is_regular_file(status)) return false;
  using std::filesystem::perms;
  // One execute bit of any class is enough: mode 0744 passes, 0644 does not.
  return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
         perms::none;
}

}  // namespace

LaunchCommand ChooseLaunchCommand(const std::string& runnerPath, const std::string& scriptPath,
                                  const LaunchEnvironment& environment,
                                  const IsExecutableFile& isExecutable) {
  // Either variable will do, X11's or Wayland's.
  const bool hasDisplay = !environment.display.empty() || !environment.waylandDisplay.empty();
  if (hasDisplay) {
    std::string terminal = FindTerminal(environment, isExecutable);
    // The terminal runs what follows -e as a program with its arguments. Runner and script stay
    // separate items, so a space in either path does not split it.
    if (!terminal.empty()) return {std::move(terminal), {"-e", runnerPath, scriptPath}};
  }
  return {runnerPath, {scriptPath}};
}

LaunchEnvironment EnvironmentOfThisProcess() {
  // The values follow the field order of LaunchEnvironment; as all four are strings, a swap would
  // still compile.
  return {Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"), Variable("TERMINAL"), Variable("PATH")};
}

bool StartDetached(const LaunchCommand& command, const Environment& extraVariables,
                   const std::string& workingFolder) {
  QStringList arguments;
  for (const std::string& argument : command.arguments) {
    arguments.append(QString::fromStdString(argument));
  }
  // A copy of this process's environment. An extra variable replaces one of the same name in the
  // copy, and this process keeps its own.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : extraVariables) {
    environment.insert(QString::fromStdString(name), QString::fromStdString(value));
  }
  QProcess process;
  process.setProgram(QString::fromStdString(command.program));
  process.setArguments(arguments);
  process.setProcessEnvironment(environment);
  // Whatever reads this input gets an end of file at once instead of taking input meant for this
  // process.
  process.setStandardInputFile(QProcess::nullDevice());
  if (!workingFolder.empty()) process.setWorkingDirectory(QString::fromStdString(workingFolder));
  // The started process outlives the local QProcess. With a terminal, true says that the terminal
  // started, not that the runner did.
  return process.startDetached();
}

bool LaunchWithRunner(const std::string& runnerPath, const std::string& scriptPath,
                      const Environment& extraVariables, const std::string& workingFolder) {
  // The real environment and file test are supplied only here; ChooseLaunchCommand works on its
  // parameters alone, so other values can be passed to it.
  const LaunchCommand command = ChooseLaunchCommand(
      runnerPath, scriptPath, EnvironmentOfThisProcess(), IsExecutableRegularFile);
  return StartDetached(command, extraVariables, workingFolder);
}

}  // namespace platform::os
