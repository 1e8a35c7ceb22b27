// SPDX-License-Identifier: MIT
#include "platform/settings/password_prompt.h"

#include "platform/os/console_text.h"

namespace platform::settings {
namespace {

using platform::os::Echo;

// Gets a new password through one line reader that turns the end of input into a PromptError. A
// console is asked two silent questions whose answers must match; redirected input gives a single
// line, with no question shown.
std::string ReadLine(Echo echo) {
  std::optional<std::string> line = platform::os::ReadConsoleLine(echo);
  if (!line) throw PromptError("A entrada terminou antes da senha.");
  return std::move(*line);
}

std::string AskSilently(const char* question) {
  platform::os::ConsoleErr() << question << std::flush;
  std::string answer = ReadLine(Echo::kOff);
  // With the echo off the typed Enter does not show either, so the line break is written here.
  platform::os::ConsoleErr() << '\n';
  return answer;
}

}  // namespace

std::string PromptNewPassword() {
  if (!platform::os::InputIsConsole()) return ReadLine(Echo::kOn);
  std::string first = AskSilently("Nova senha: ");
  if (AskSilently("Repita a nova senha: ") != first) {
    throw PromptError("As duas senhas digitadas não conferem; nada foi gravado.");
  }
  return first;
}

}  // namespace platform::settings
