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

// A blank at the end of a line read from a pipe or a file is nearly always the shell's: cmd keeps
// the blank typed before "|" in what echo writes. Only a typed password may end in one.
std::string RefusedTrailingBlank(const std::string& command) {
#ifdef _WIN32
  return "A senha lida da entrada termina em espaço; nada foi gravado. O cmd guarda o espaço "
         "escrito antes de \"|\": escreva echo SENHA| utilbd-config set " +
         command +
         ", sem espaço antes de \"|\". Uma senha que termina em espaço se digita no console.";
#else
  return "A senha lida da entrada termina em espaço; nada foi gravado. Escreva a linha sem o "
         "espaço no fim (echo SENHA | utilbd-config set " +
         command + "). Uma senha que termina em espaço se digita no terminal.";
#endif
}

}  // namespace

std::string PromptNewPassword(const std::string& command) {
  if (!platform::os::InputIsConsole()) {
    std::string line = ReadLine(Echo::kOn);
    if (!line.empty() && line.back() == ' ') {
      throw PromptError(RefusedTrailingBlank(command));
    }
    return line;
  }
  std::string first = AskSilently("Nova senha: ");
  if (AskSilently("Repita a nova senha: ") != first) {
    throw PromptError("As duas senhas digitadas não conferem; nada foi gravado.");
  }
  return first;
}

}  // namespace platform::settings
