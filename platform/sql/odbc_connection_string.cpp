// SPDX-License-Identifier: MIT
#include "platform/sql/odbc_connection_string.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace platform::sql {
namespace {

struct Attribute {
  std::string name;
  std::string value;
};

enum class ValueKind { kText, kYesNo, kSspi };

struct Counterpart {
  std::string_view oledbName;
  std::string_view odbcName;
  ValueKind kind;
};

// PacketSize is read by FreeTDS; the Windows "SQL Server" and Microsoft ODBC drivers take the
// packet size only as a connection attribute and ignore the keyword.
constexpr std::array kCounterparts{
    Counterpart{"Data Source", "Server", ValueKind::kText},
    Counterpart{"Integrated Security", "Trusted_Connection", ValueKind::kSspi},
    Counterpart{"Workstation ID", "WSID", ValueKind::kText},
    Counterpart{"Auto Translate", "AutoTranslate", ValueKind::kYesNo},
    Counterpart{"Packet Size", "PacketSize", ValueKind::kText},
    Counterpart{"Use Encryption for Data", "Encrypt", ValueKind::kYesNo},
};

// Reads a value quoted with ' or ", where a doubled quote stands for itself; `pos` is left after
// the closing quote.
std::string ReadQuotedValue(std::string_view text, std::size_t& pos) {
  const char quote = text[pos++];
  std::string value;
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

std::string ReadValue(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
    std::string value = ReadQuotedValue(text, pos);
    const std::size_t end = text.find(';', pos);
    pos = end == std::string_view::npos ? text.size() : end;
    return value;
  }
  const std::size_t end = std::min(text.find(';', pos), text.size());
  std::string value = common::Trim(text.substr(pos, end - pos));
  pos = end;
  return value;
}

std::vector<Attribute> ParseOleDb(std::string_view text) {
  std::vector<Attribute> attributes;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t equals = text.find('=', pos);
    const std::size_t semicolon = text.find(';', pos);
    if (equals == std::string_view::npos || equals > semicolon) {
      if (semicolon == std::string_view::npos) break;
      pos = semicolon + 1;
      continue;
    }
    std::string name = common::Trim(text.substr(pos, equals - pos));
    pos = equals + 1;
    std::string value = ReadValue(text, pos);
    attributes.push_back({std::move(name), std::move(value)});
    ++pos;
  }
  return attributes;
}

// ODBC braces a value holding its separators; a "}" inside is doubled.
std::string OdbcValue(const std::string& value) {
  if (value.find_first_of(";{}") == std::string::npos) return value;
  return "{" + common::ReplaceAll(value, "}", "}}") + "}";
}

std::optional<std::string> TranslatedValue(ValueKind kind, const std::string& value) {
  switch (kind) {
    case ValueKind::kText:
      return value;
    case ValueKind::kSspi:
      if (common::EqualsIgnoringAsciiCase(value, "SSPI")) return "Yes";
      return std::nullopt;
    case ValueKind::kYesNo:
      if (common::EqualsIgnoringAsciiCase(value, "True")) return "Yes";
      if (common::EqualsIgnoringAsciiCase(value, "False")) return "No";
      return std::nullopt;
  }
  return std::nullopt;
}

const Counterpart* FindCounterpart(const std::string& oledbName) {
  for (const Counterpart& counterpart : kCounterparts) {
    if (common::EqualsIgnoringAsciiCase(oledbName, counterpart.oledbName)) return &counterpart;
  }
  return nullptr;
}

}  // namespace

std::string OdbcConnectionString(const std::string& oledbConnectionString,
                                 const std::string& odbcDriver) {
  std::string result = "DRIVER={" + common::ReplaceAll(odbcDriver, "}", "}}") + "}";
  for (const Attribute& attribute : ParseOleDb(oledbConnectionString)) {
    const Counterpart* counterpart = FindCounterpart(attribute.name);
    if (counterpart == nullptr) continue;
    const std::optional<std::string> value = TranslatedValue(counterpart->kind, attribute.value);
    if (!value) continue;
    result += ";";
    result += counterpart->odbcName;
    result += "=" + OdbcValue(*value);
  }
  return result;
}

}  // namespace platform::sql
