// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

// A setting that cannot be read: no credential store answers, or a stored value is unreadable.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program's settings, each read when it is used. Secrets never leave the store except as
// the return value of these calls.
class Settings {
 public:
  virtual ~Settings() = default;

  // nullopt when not set; raises SettingsError when the credential store does not answer.
  virtual std::optional<std::string> SaPassword() = 0;
  virtual std::optional<std::string> AppLoginPassword() = 0;

  // Hashes the candidate and compares it with the stored hash in constant time. Raises
  // SettingsError when no drop password is set or the stored hash is corrupt.
  virtual bool DropPasswordMatches(const std::string& candidate) = 0;

  // The server to connect to ("COMPUTADOR\SQLEXPRESS"); nullopt: the one named after this
  // computer.
  virtual std::optional<std::string> ServerName() = 0;
  // The scripts' client: "osql", "sqlcmd" or "auto" (OSQL when offered, else SQLCMD).
  virtual std::string ClientChoice() = 0;
  // The SQL login the program's own connection uses; nullopt: a trusted connection. Its
  // password comes from the credential store, as the other secrets do.
  virtual std::optional<std::string> ConnectionLogin() = 0;
  virtual std::optional<std::string> ConnectionPassword() = 0;
  // How the program reaches its server: "local" (the built-in stand-in) or "odbc", and the
  // ODBC driver's name.
  virtual std::string ServerAdapter() = 0;
  virtual std::string OdbcDriver() = 0;
};

}  // namespace platform
