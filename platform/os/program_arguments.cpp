// SPDX-License-Identifier: MIT
#include "platform/os/program_arguments.h"

#ifdef _WIN32
#include <windows.h>

// Needs the types of windows.h.
#include <shellapi.h>

#include "platform/os/windows_text.h"
#endif

namespace platform::os {

#ifdef _WIN32
// Splits the process's wide command line and narrows each argument after the program's name,
// ignoring the parameters.
std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // When the split fails, wide is null: the loop is skipped, LocalFree accepts the null, and the
  // result is empty.
  for (int i = 1; wide != nullptr && i < count; ++i)
    arguments.push_back(windows_text::Narrow(wide[i]));
  ::LocalFree(wide);
  return arguments;
}
#else
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}
#endif

}  // namespace platform::os
