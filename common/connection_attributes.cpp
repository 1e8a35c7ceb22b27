// SPDX-License-Identifier: MIT
#include "common/connection_attributes.h"

#include <algorithm>

#include "common/text.h"

namespace common {
namespace {

// Reads a value quoted with ' or ", where a doubled quote stands for itself; `pos` is left after
// the closing quote.
std::string ReadQuotedValue(std::string_view text, std::size_t& pos) {
  const char quote = text[pos++];
  std::string value;
  // Without a closing quote the value runs to the end of the text.
  while (pos < text.size()) {
    const char c = text[pos++];
    if (c != quote) {
      value += c;
    } else if (pos < text.size() && text[pos] == quote) {
      value += quote;
      ++pos;
    } else {
      break;
    }
  }
  return value;
}

// Returns one value and leaves pos on the ";" that ends it, or at the end of the text;
// ParseOleDbAttributes relies on this to step to the next attribute.
std::string ReadValue(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
    std::string value = ReadQuotedValue(text, pos);
    // Anything between the closing quote and the next ";" is skipped.
    const std::size_t end = text.find(';', pos);
    pos = end == std::string_view::npos ? text.size() : end;
    return value;
  }
  // When no ";" follows, find gives npos, the largest value, and min turns it into the text's
  // size.
  const std::size_t end = std::min(text.find(';', pos), text.size());
  std::string value = Trim(text.substr(pos, end - pos));
  pos = end;
  return value;
}

bool IsBlankCharacter(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

bool NeedsBraces(std::string_view value) {
  // Answered first because front and back below need at least one character.
  if (value.empty()) return false;
  return value.find(';') != std::string_view::npos || value.front() == '{' ||
         IsBlankCharacter(value.front()) || IsBlankCharacter(value.back());
}

}  // namespace

std::vector<ConnectionAttribute> ParseOleDbAttributes(std::string_view text) {
  std::vector<ConnectionAttribute> attributes;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t equals = text.find('=', pos);
    const std::size_t semicolon = text.find(';', pos);
    // This segment has no "=" of its own when the next one lies beyond its ";". In "x;a=1" equals
    // is 3 and semicolon 1, so pos moves to 2 and "a=1" is read next. With no ";" left, semicolon
    // is npos and the comparison is false.
    if (equals == std::string_view::npos || equals > semicolon) {
      if (semicolon == std::string_view::npos) break;
      pos = semicolon + 1;
      continue;
    }
    std::string name = Trim(text.substr(pos, equals - pos));
    pos = equals + 1;
    std::string value = ReadValue(text, pos);
    attributes.push_back({std::move(name), std::move(value)});
    // Steps over the ";". After the last value pos becomes one more than the size, which ends the
    // loop.
    ++pos;
  }
  return attributes;
}

std::optional<std::string> OleDbAttribute(std::string_view text, std::string_view name) {
  for (ConnectionAttribute& attribute : ParseOleDbAttributes(text)) {
    // The parsed list lives only for this loop, so the value can be moved out of it.
    if (EqualsIgnoringAsciiCase(attribute.name, name)) return std::move(attribute.value);
  }
  return std::nullopt;
}

std::string QuotedOleDbValue(std::string_view value) {
  return "\"" + ReplaceAll(value, "\"", "\"\"") + "\"";
}

std::string OdbcValue(std::string_view value) {
  if (!NeedsBraces(value)) return std::string(value);
  // The value a;b} becomes {a;b}}}: its own brace doubled, then the closing one.
  return "{" + ReplaceAll(value, "}", "}}") + "}";
}

bool EveryOdbcDriverReadsExactly(std::string_view value) {
  // A "}" matters only inside braces: "a}b" is sent as it is and gives true, "a;}b" gives false.
  return !NeedsBraces(value) || value.find('}') == std::string_view::npos;
}

bool IsPortNumber(std::string_view text) {
  // At most five digits keep the number at 99999 or below, so the int cannot overflow; the final
  // test then refuses 0 and 65536. Leading zeros are accepted, as in "00080".
  if (text.empty() || text.size() > 5) return false;
  int port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
  }
  return port >= 1 && port <= 65535;
}

}  // namespace common
