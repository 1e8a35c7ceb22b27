// SPDX-License-Identifier: MIT
#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "platform/os/console_text.h"

namespace platform::os {
namespace {

// Turns the terminal echo off for its lifetime.
class EchoOff {
 public:
  EchoOff() {
    tcgetattr(STDIN_FILENO, &saved_);
    // Starts from the saved settings, so that only the echo bit differs.
    termios silent = saved_;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input received but not yet read, so keys typed ahead are not taken
    // for the answer.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  }
  ~EchoOff() { tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_); }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
};

std::optional<std::string> ReadLine() {
  std::string line;
  // An empty line succeeds and gives an empty string; a last line without a line break is still
  // returned.
  if (!std::getline(std::cin, line) && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::ostream& ConsoleOut() {
  return std::cout;
}

std::ostream& ConsoleErr() {
  return std::cerr;
}

void WriteForStartingConsole(std::string_view text) {
  std::cout << text << std::flush;
}

bool InputIsConsole() {
  return isatty(STDIN_FILENO) != 0;
}

std::optional<std::string> ReadConsoleLine(Echo echo) {
  if (echo == Echo::kOn || !InputIsConsole()) return ReadLine();
  // Lives until the line is read; its destructor then restores the echo, also when reading throws.
  const EchoOff echoOff;
  return ReadLine();
}

}  // namespace platform::os
