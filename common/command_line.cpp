// SPDX-License-Identifier: MIT
#include "common/command_line.h"

namespace common {
namespace {

// Splits a command line in one pass, skipping separators and then collecting characters up to the
// next separator outside quotes. Quotes are dropped and may open in mid-word, so a"b c"d e gives
// "ab cd" and "e".
bool IsSeparator(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (true) {
    while (i < commandLine.size() && IsSeparator(commandLine[i])) ++i;
    if (i == commandLine.size()) break;
    std::string argument;
    bool quoted = false;
    for (; i < commandLine.size() && (quoted || !IsSeparator(commandLine[i])); ++i) {
      if (commandLine[i] == '"') {
        quoted = !quoted;
      } else {
        argument += commandLine[i];
      }
    }
    // Added even when empty, so a bare pair of quotes yields an empty argument. A quote left open
    // takes in the rest of the line.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace common
