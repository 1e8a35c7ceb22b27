// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

// Text for a person at a console, in and out, as the console shows it. Every text given and
// read is UTF-8. On Windows a console is written and read through its wide API; a file or pipe
// in the console's code pages (GetConsoleOutputCP() for output, GetConsoleCP() for input, the
// OEM code page when there is no console), as the server's own client does. Elsewhere UTF-8
// passes as it is.
namespace platform::os {

// Standard output and standard error. Output goes out at each line break and at a flush;
// standard error at every write.
std::ostream& ConsoleOut();
std::ostream& ConsoleErr();

enum class Echo { kOn, kOff };

// True when standard input is a console or terminal (not a file, pipe or NUL).
bool InputIsConsole();

// One line of standard input without its line break (LF or CR LF); nullopt when the input
// ended before any character. A console's echo is off meanwhile with Echo::kOff. Raises
// SystemError when the bytes read are not text of the input's code page.
std::optional<std::string> ReadConsoleLine(Echo echo);

// For a program of Windows' GUI subsystem, which has no console of its own and whose start cmd
// does not wait for: writes the text to standard output when that is a file or pipe, else to
// the console of the process that started it, on a line of its own after the prompt already
// shown there (utilbd.com answers in place of utilbd.exe where cmd is to wait); with neither it
// writes nothing. Elsewhere it writes to standard output.
void WriteForStartingConsole(std::string_view text);

}  // namespace platform::os
