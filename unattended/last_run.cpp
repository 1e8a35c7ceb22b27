// SPDX-License-Identifier: MIT
#include "unattended/last_run.h"

#include <string_view>

namespace unattended {
namespace {

// "2026-12-21 02:30:00"
constexpr std::size_t kDateTimeSize = 19;
constexpr std::string_view kSeparator = " | ";

// FALHOU is matched by its start because the reason follows it; an AVISO line has the same fields
// but is turned down here.
bool IsRunOutcome(std::string_view outcome) {
  return outcome == "OK" || outcome.starts_with("FALHOU") || outcome == "não terminou";
}

}  // namespace

std::optional<std::string> LastRunResult(const std::vector<std::string>& logLines,
                                         const std::string& database) {
  // The closing separator makes the name match whole: "sales" does not match a line of "sales2".
  const std::string prefix = std::string(kSeparator) + database + std::string(kSeparator);
  for (auto line = logLines.rbegin(); line != logLines.rend(); ++line) {
    // The size goes first: compare throws when its position is past the line's end.
    if (line->size() <= kDateTimeSize || line->compare(kDateTimeSize, prefix.size(), prefix) != 0)
      continue;
    // The prefix just matched holds a separator, so rfind finds one; the outcome is the last
    // field.
    const std::string_view outcome =
        std::string_view(*line).substr(line->rfind(kSeparator) + kSeparator.size());
    if (IsRunOutcome(outcome)) return line->substr(0, kDateTimeSize) + ", " + std::string(outcome);
  }
  return std::nullopt;
}

}  // namespace unattended
