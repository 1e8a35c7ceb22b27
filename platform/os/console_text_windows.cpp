// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string_view>

#include "platform/os/console_text.h"
#include "platform/os/utf8_line_buffer.h"
#include "platform/os/windows_text.h"
#include "platform/system.h"

namespace platform::os {
namespace {

using windows_text::Narrow;
using windows_text::Wide;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

// Without a console of its own (started detached, or by a program with pipes) a process still
// writes for the console a person will read it in: the OEM code page.
UINT OutputCodePage() {
  const UINT codePage = ::GetConsoleOutputCP();
  return codePage != 0 ? codePage : ::GetOEMCP();
}

UINT InputCodePage() {
  const UINT codePage = ::GetConsoleCP();
  return codePage != 0 ? codePage : ::GetOEMCP();
}

// One standard stream: a console gets the characters, a file or pipe the bytes of the console's
// output code page, through the C library so that its line breaks stay CR LF.
class ConsoleSink {
 public:
  ConsoleSink(DWORD which, FILE* file) : which_(which), file_(file) {}

  void operator()(std::string_view utf8) const {
    const HANDLE handle = ::GetStdHandle(which_);
    if (IsConsole(handle)) {
      std::fflush(file_);
      const std::wstring wide = Wide(utf8, CP_UTF8);
      DWORD written = 0;
      ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
    const std::string bytes = Narrow(Wide(utf8, CP_UTF8), OutputCodePage());
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::fflush(file_);
  }

 private:
  DWORD which_;
  FILE* file_;
};

// A file or pipe given by whoever started the program. A console's handle (Wine hands one on to
// a program of the GUI subsystem) cannot be written before the console is attached.
bool IsRedirected(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = ::GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// Straight to the handle: a program of the GUI subsystem may have no C library stream on it.
void WriteRedirected(HANDLE handle, std::string_view utf8) {
  std::string bytes = Narrow(Wide(utf8, CP_UTF8), OutputCodePage());
  std::string lines;
  for (const char c : bytes) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  DWORD written = 0;
  ::WriteFile(handle, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
}

// Sets the console's input mode for its lifetime: whole lines, with or without echo.
class InputMode {
 public:
  InputMode(HANDLE handle, Echo echo) : handle_(handle) {
    ::GetConsoleMode(handle_, &saved_);
    DWORD mode = saved_ | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT;
    mode = echo == Echo::kOn ? mode | ENABLE_ECHO_INPUT : mode & ~DWORD{ENABLE_ECHO_INPUT};
    ::SetConsoleMode(handle_, mode);
  }
  ~InputMode() { ::SetConsoleMode(handle_, saved_); }
  InputMode(const InputMode&) = delete;
  InputMode& operator=(const InputMode&) = delete;

 private:
  HANDLE handle_;
  DWORD saved_ = 0;
};

std::optional<std::string> ReadWideLine(HANDLE handle, Echo echo) {
  const InputMode mode(handle, echo);
  std::wstring line;
  for (;;) {
    wchar_t buffer[256];
    DWORD read = 0;
    if (!::ReadConsoleW(handle, buffer, 256, &read, nullptr) || read == 0) break;
    line.append(buffer, read);
    if (line.back() == L'\n') break;
  }
  if (line.empty()) return std::nullopt;
  while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
  return Narrow(line, CP_UTF8);
}

std::optional<std::string> ReadPipedLine() {
  std::string bytes;
  if (!std::getline(std::cin, bytes) && bytes.empty()) return std::nullopt;
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  const UINT codePage = InputCodePage();
  const std::wstring wide = Wide(bytes, codePage, MB_ERR_INVALID_CHARS);
  if (wide.empty() && !bytes.empty()) {
    throw SystemError("A entrada não é texto válido na página de código " +
                      std::to_string(codePage) + ".");
  }
  return Narrow(wide, CP_UTF8);
}

// Standard error shows each message at once, as std::cerr does.
class UnitBufferedStream final : public std::ostream {
 public:
  explicit UnitBufferedStream(std::streambuf* buffer) : std::ostream(buffer) {
    setf(std::ios::unitbuf);
  }
};

}  // namespace

std::ostream& ConsoleOut() {
  static Utf8LineBuffer buffer(ConsoleSink(STD_OUTPUT_HANDLE, stdout));
  static std::ostream stream(&buffer);
  return stream;
}

std::ostream& ConsoleErr() {
  static Utf8LineBuffer buffer(ConsoleSink(STD_ERROR_HANDLE, stderr));
  static UnitBufferedStream stream(&buffer);
  return stream;
}

void WriteForStartingConsole(std::string_view text) {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (IsRedirected(output)) {
    WriteRedirected(output, text);
    return;
  }
  // Wine hands the console on to the program already: attaching is then refused as done.
  if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED) return;
  const HANDLE console =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (console != INVALID_HANDLE_VALUE) {
    // The prompt stands there already: the text starts on a line of its own.
    const std::wstring wide = L"\n" + Wide(text, CP_UTF8);
    DWORD written = 0;
    ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    ::CloseHandle(console);
  }
  ::FreeConsole();
}

bool InputIsConsole() {
  return IsConsole(::GetStdHandle(STD_INPUT_HANDLE));
}

std::optional<std::string> ReadConsoleLine(Echo echo) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (IsConsole(input)) {
    // What was written for the question must show before the answer is typed.
    ConsoleOut().flush();
    return ReadWideLine(input, echo);
  }
  return ReadPipedLine();
}

}  // namespace platform::os
