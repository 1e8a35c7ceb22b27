// SPDX-License-Identifier: MIT
#include "platform/settings/server_settings.h"

#include "common/text.h"
#include "platform/settings.h"
#include "platform/settings/plain_settings.h"
#include "platform/settings/setting_rules.h"
#include "scripts/script_values.h"

namespace platform::settings {
namespace {

// Maps the server settings to keys of the plain store. Reading fills the gaps with defaults and
// does not check what is stored, while each writer checks its value before storing it, so a
// refused one leaves the old value in place. Clearing removes the key instead of storing an empty
// text.
const std::string kAdapterKey = "server/adapter";
const std::string kOdbcDriverKey = "server/odbcDriver";
const std::string kNameKey = "server/name";
const std::string kClientKey = "server/client";
const std::string kConnectionLoginKey = "server/connectionLogin";

#ifdef _WIN32
const std::string kDefaultAdapter = "odbc";
const std::string kDefaultOdbcDriver = "SQL Server";
#else
const std::string kDefaultAdapter = "local";
const std::string kDefaultOdbcDriver = "FreeTDS";
#endif

}  // namespace

ServerSettings ReadServerSettings() {
  // The values follow the member order of ServerSettings. Several members share a type, so a swap
  // would still compile. The name and the login get no default: nullopt itself has a meaning for
  // them.
  return {ReadPlainSetting(kAdapterKey).value_or(kDefaultAdapter),
          ReadPlainSetting(kOdbcDriverKey).value_or(kDefaultOdbcDriver), ReadPlainSetting(kNameKey),
          ReadPlainSetting(kClientKey).value_or("auto"), ReadPlainSetting(kConnectionLoginKey)};
}

void WriteServerAdapter(const std::string& adapter) {
  // The comparison is exact: "ODBC" is refused, not turned into "odbc".
  if (adapter != "local" && adapter != "odbc") {
    throw SettingsError("O adaptador do servidor deve ser \"local\" ou \"odbc\", não \"" + adapter +
                        "\".");
  }
  WritePlainSetting(kAdapterKey, adapter);
}

void WriteOdbcDriver(const std::string& driver) {
  if (common::IsBlank(driver)) throw SettingsError("O nome do driver ODBC não pode ficar vazio.");
  // Stored as given, without the trimming that the server name and the login get.
  WritePlainSetting(kOdbcDriverKey, driver);
}

void WriteServerName(const std::string& name) {
  // The rule is ASCII alone: any code page holds it.
  const auto refusal =
      scripts::RefusalOf(scripts::ServerNameValue(name), common::CodePage::Numbered(850));
  if (refusal) throw SettingsError(*refusal);
  WritePlainSetting(kNameKey, common::Trim(name));
}

void ClearServerName() {
  RemovePlainSetting(kNameKey);
}

void WriteClientChoice(const std::string& client) {
  if (client != "osql" && client != "sqlcmd" && client != "auto") {
    throw SettingsError("O cliente deve ser \"osql\", \"sqlcmd\" ou \"auto\", não \"" + client +
                        "\".");
  }
  // A stored "auto" reads back the same as a missing key.
  WritePlainSetting(kClientKey, client);
}

void WriteConnectionLogin(const std::string& login) {
  // The rule judges the trimmed login, so trimming again below stores the very text that was
  // checked: " abc " is checked and kept as "abc".
  if (const auto refusal = RefusalOfConnectionLogin(login)) throw SettingsError(*refusal);
  WritePlainSetting(kConnectionLoginKey, common::Trim(login));
}

void ClearConnectionLogin() {
  RemovePlainSetting(kConnectionLoginKey);
}

}  // namespace platform::settings
