// SPDX-License-Identifier: MIT
#include "platform/sql/odbc_connection_string.h"

#include <array>
#include <optional>
#include <string_view>

#include "common/connection_attributes.h"
#include "common/text.h"

namespace platform::sql {
namespace {

// Rewrites a connection string attribute by attribute, in the order the parser gives them.
// FindCounterpart picks the table row for a name, and the row's kind tells TranslatedValue how to
// convert the value. An attribute with no row or no translatable value is skipped without an
// error, and the rest are appended after the DRIVER entry.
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
    Counterpart{"User ID", "UID", ValueKind::kText},
    Counterpart{"Password", "PWD", ValueKind::kText},
    Counterpart{"Workstation ID", "WSID", ValueKind::kText},
    Counterpart{"Auto Translate", "AutoTranslate", ValueKind::kYesNo},
    Counterpart{"Packet Size", "PacketSize", ValueKind::kText},
    Counterpart{"Use Encryption for Data", "Encrypt", ValueKind::kYesNo},
    Counterpart{"Initial Catalog", "Database", ValueKind::kText},
};

// Returns nullopt for a value with no translation, which makes the caller drop the attribute.
// "Integrated Security=sspi" becomes "Trusted_Connection=Yes", while "Integrated Security=True"
// gives nothing, since kSspi accepts only SSPI.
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
  // A closing brace inside a braced value is written twice, so the driver name "A}B" becomes
  // "DRIVER={A}}B}".
  std::string result = "DRIVER={" + common::ReplaceAll(odbcDriver, "}", "}}") + "}";
  bool endsBraced = false;
  for (const common::ConnectionAttribute& attribute :
       common::ParseOleDbAttributes(oledbConnectionString)) {
    const Counterpart* counterpart = FindCounterpart(attribute.name);
    if (counterpart == nullptr) continue;
    const std::optional<std::string> value = TranslatedValue(counterpart->kind, attribute.value);
    if (!value) continue;
    // The separator goes before each attribute, so the string normally ends without one.
    result += ";";
    result += counterpart->odbcName;
    const std::string odbcValue = common::OdbcValue(*value);
    result += "=" + odbcValue;
    // A value changed by OdbcValue counts as braced. Each appended attribute overwrites the flag,
    // so after the loop it describes only the last one written; skipped attributes leave it alone.
    endsBraced = odbcValue != *value;
  }
  // FreeTDS 1.3 keeps the closing brace of a braced value that ends the string.
  if (endsBraced) result += ";";
  return result;
}

}  // namespace platform::sql
