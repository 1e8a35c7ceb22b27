#pragma once

#include <string>

namespace platform::settings {

// How the program reaches its server, from the plain settings: "server/adapter" is "local" (the
// built-in stand-in) or "odbc"; "server/odbcDriver" names the ODBC driver.
struct ServerSettings {
  std::string adapter;
  std::string odbcDriver;
};

// Missing values take the platform's defaults: "odbc" with "SQL Server" on Windows, "local"
// with "FreeTDS" elsewhere.
ServerSettings ReadServerSettings();

// Raise platform::SettingsError, writing nothing, for an adapter other than "local" or "odbc"
// or a blank driver name, and when the settings file cannot be written.
void WriteServerAdapter(const std::string& adapter);
void WriteOdbcDriver(const std::string& driver);

}  // namespace platform::settings
