#include "platform/settings/server_settings.h"

#include "common/text.h"
#include "platform/settings.h"
#include "platform/settings/plain_settings.h"

namespace platform::settings {
namespace {

const std::string kAdapterKey = "server/adapter";
const std::string kOdbcDriverKey = "server/odbcDriver";

#ifdef _WIN32
const std::string kDefaultAdapter = "odbc";
const std::string kDefaultOdbcDriver = "SQL Server";
#else
const std::string kDefaultAdapter = "local";
const std::string kDefaultOdbcDriver = "FreeTDS";
#endif

}  // namespace

ServerSettings ReadServerSettings() {
  return {ReadPlainSetting(kAdapterKey).value_or(kDefaultAdapter),
          ReadPlainSetting(kOdbcDriverKey).value_or(kDefaultOdbcDriver)};
}

void WriteServerAdapter(const std::string& adapter) {
  if (adapter != "local" && adapter != "odbc") {
    throw SettingsError("O adaptador do servidor deve ser \"local\" ou \"odbc\", não \"" + adapter +
                        "\".");
  }
  WritePlainSetting(kAdapterKey, adapter);
}

void WriteOdbcDriver(const std::string& driver) {
  if (common::IsBlank(driver)) throw SettingsError("O nome do driver ODBC não pode ficar vazio.");
  WritePlainSetting(kOdbcDriverKey, driver);
}

}  // namespace platform::settings
