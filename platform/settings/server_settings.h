// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace platform::settings {

// How the program reaches its server, from the plain settings: "server/adapter" is "local" (the
// built-in stand-in) or "odbc"; "server/odbcDriver" names the ODBC driver.
// "server/name" names the server (nullopt: the one named after this computer),
// "server/client" the scripts' client: "osql", "sqlcmd" or "auto", and
// "server/connectionLogin" the SQL login of the program's connection (nullopt: trusted).
struct ServerSettings {
  std::string adapter;
  std::string odbcDriver;
  std::optional<std::string> name;
  std::string client;
  std::optional<std::string> connectionLogin;
};

// Missing values take the platform's defaults: "odbc" with "SQL Server" on Windows, "local"
// with "FreeTDS" elsewhere; the client "auto".
ServerSettings ReadServerSettings();

// Raise platform::SettingsError, writing nothing, for an adapter other than "local" or "odbc"
// or a blank driver name, and when the settings file cannot be written.
void WriteServerAdapter(const std::string& adapter);
void WriteOdbcDriver(const std::string& driver);
// Raise platform::SettingsError, writing nothing, for a name the scripts' clients could not
// carry after -S (scripts::ServerNameValue), or a client other than "osql", "sqlcmd" or "auto".
void WriteServerName(const std::string& name);
void WriteClientChoice(const std::string& client);
// Back to the server named after this computer.
void ClearServerName();
// Raises platform::SettingsError, writing nothing, for a login RefusalOfConnectionLogin
// refuses; stores it trimmed.
void WriteConnectionLogin(const std::string& login);
// Back to a trusted connection.
void ClearConnectionLogin();

}  // namespace platform::settings
