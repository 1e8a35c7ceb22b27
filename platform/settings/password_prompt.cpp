// SPDX-License-Identifier: MIT
#include "platform/settings/password_prompt.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace platform::settings {
namespace {

#ifdef _WIN32
bool InputIsTerminal() {
  return _isatty(_fileno(stdin)) != 0;
}

// Turns the console echo off for its lifetime.
class EchoOff {
 public:
  EchoOff() : handle_(GetStdHandle(STD_INPUT_HANDLE)) {
    GetConsoleMode(handle_, &saved_);
    SetConsoleMode(handle_, saved_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  }
  ~EchoOff() { SetConsoleMode(handle_, saved_); }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  HANDLE handle_;
  DWORD saved_ = 0;
};
#else
bool InputIsTerminal() {
  return isatty(STDIN_FILENO) != 0;
}

// Turns the terminal echo off for its lifetime.
class EchoOff {
 public:
  EchoOff() {
    tcgetattr(STDIN_FILENO, &saved_);
    termios silent = saved_;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  }
  ~EchoOff() { tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_); }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
};
#endif

std::string ReadLine() {
  std::string line;
  if (!std::getline(std::cin, line) && line.empty()) {
    throw PromptError("A entrada terminou antes da senha.");
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string AskSilently(const char* question) {
  std::cerr << question << std::flush;
  const EchoOff echoOff;
  std::string answer = ReadLine();
  std::cerr << '\n';
  return answer;
}

}  // namespace

std::string PromptNewPassword() {
  if (!InputIsTerminal()) return ReadLine();
  std::string first = AskSilently("Nova senha: ");
  if (AskSilently("Repita a nova senha: ") != first) {
    throw PromptError("As duas senhas digitadas não conferem; nada foi gravado.");
  }
  return first;
}

}  // namespace platform::settings
