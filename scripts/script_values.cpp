#include "scripts/script_values.h"

#include "common/text.h"

namespace scripts {
namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLaterNameCharacter(char c) {
  return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '@' || c == '#' || c == '$';
}

}  // namespace

bool IsScriptableDatabaseName(std::string_view name) {
  const std::string trimmed = common::Trim(name);
  if (trimmed.empty() || trimmed.size() > 123) return false;
  if (!IsAsciiLetter(trimmed[0]) && trimmed[0] != '_') return false;
  for (char c : trimmed) {
    if (!IsLaterNameCharacter(c)) return false;
  }
  return true;
}

std::string QuotedForSql(std::string_view value) {
  return common::ReplaceAll(value, "'", "''");
}

std::string EscapedForBatch(std::string_view value) {
  return common::ReplaceAll(value, "%", "%%");
}

}  // namespace scripts
