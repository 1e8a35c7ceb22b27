// SPDX-License-Identifier: MIT
#include "platform/local/cmd/batch_expansion.h"

#include <cctype>

namespace platform::local {

namespace {

// Expands the percent signs of one batch line in a single pass from left to right. ExpandBatchLine
// copies other characters and picks a case by the character after each "%"; what it inserts is not
// scanned again, so a "%" inside a value stays.
std::string AllArguments(const std::vector<std::string>& batchArguments) {
  std::string joined;
  for (std::size_t i = 1; i < batchArguments.size(); ++i) {
    joined += (i > 1 ? " " : "") + batchArguments[i];
  }
  return joined;
}

// An argument that was not given expands to nothing; `digit` must be 0 to 9.
std::string Argument(const std::vector<std::string>& batchArguments, char digit) {
  const auto index = static_cast<std::size_t>(digit - '0');
  return index < batchArguments.size() ? batchArguments[index] : "";
}

}  // namespace

std::string ExpandBatchLine(std::string_view line, const VariableLookup& lookup,
                            const std::vector<std::string>& batchArguments) {
  std::string out;
  std::size_t at = 0;
  while (at < line.size()) {
    if (line[at] != '%') {
      out += line[at++];
      continue;
    }
    const char next = at + 1 < line.size() ? line[at + 1] : '\0';
    // Tested first, so "%%" is never taken for a variable with an empty name.
    if (next == '%') {
      out += '%';
      at += 2;
    } else if (std::isdigit(static_cast<unsigned char>(next))) {
      // Digits win over names: %1abc% gives the first argument, then abc, and its last "%" is
      // looked at afresh.
      out += Argument(batchArguments, next);
      at += 2;
    } else if (next == '*') {
      out += AllArguments(batchArguments);
      at += 2;
    } else {
      const std::size_t close = line.find('%', at + 1);
      if (close == std::string_view::npos) {
        ++at;
        continue;
      }
      out += lookup(std::string(line.substr(at + 1, close - at - 1))).value_or("");
      at = close + 1;
    }
  }
  return out;
}

}  // namespace platform::local
