// SPDX-License-Identifier: MIT
// utilbd.com, beside utilbd.exe: the command interpreter finds it first for "utilbd" (PATHEXT)
// and, as it is a console program, waits for it. It answers --help and --version in that
// console itself, as utilbd.exe would, and otherwise starts utilbd.exe with the same arguments
// without waiting, as the interpreter does for a window's program.
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program_arguments.h"
#include "common/command_line.h"
#include "platform/os/console_text.h"
#include "platform/os/windows_text.h"

namespace {

std::filesystem::path ThisProgram() {
  std::wstring buffer(32768, L'\0');
  const DWORD length =
      GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(length);
  return buffer;
}

// The command line after the program's own name, as it was typed.
std::wstring ArgumentsTyped() {
  const std::wstring line = GetCommandLineW();
  std::size_t at = 0;
  bool quoted = false;
  for (; at < line.size(); ++at) {
    if (line[at] == L'"') quoted = !quoted;
    if (!quoted && (line[at] == L' ' || line[at] == L'\t')) break;
  }
  return line.substr(at);
}

int StartWindowProgram() {
  const std::filesystem::path program =
      std::filesystem::path(ThisProgram()).replace_extension(L".exe");
  std::wstring commandLine = L"\"" + program.wstring() + L"\"" + ArgumentsTyped();
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    platform::os::ConsoleErr() << "Não foi possível iniciar "
                               << platform::os::windows_text::Narrow(program.wstring()) << ".\n";
    return 1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

}  // namespace

int main() {
  std::vector<std::string> arguments =
      common::SplitCommandLine(platform::os::windows_text::Narrow(GetCommandLineW()));
  if (!arguments.empty()) arguments.erase(arguments.begin());
  if (const auto text = app::HelpOrVersion(arguments, app::FileExists)) {
    platform::os::ConsoleOut() << *text << std::flush;
    return 0;
  }
  return StartWindowProgram();
}
