// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "platform/settings.h"

namespace fakes {

// Supplies settings from public fields that a test can change at any time before the read. The
// stored passwords pass through Read, which can act as a credential store that fails, while the
// plain settings are returned directly. The drop password is never handed out, only compared.
class FakeSettings final : public platform::Settings {
 public:
  std::optional<std::string> SaPassword() override { return Read(saPassword); }
  std::optional<std::string> AppLoginPassword() override { return Read(appLoginPassword); }
  bool DropPasswordMatches(const std::string& candidate) override {
    // Counted before the throw, so a check made with no drop password set counts too.
    ++dropChecks;
    if (!dropPassword) throw platform::SettingsError("drop password not set");
    return candidate == *dropPassword;
  }

  std::optional<std::string> ServerName() override { return serverName; }
  std::string ClientChoice() override { return clientChoice; }
  std::optional<std::string> ConnectionLogin() override { return connectionLogin; }
  std::optional<std::string> ConnectionPassword() override { return Read(connectionPassword); }
  std::string ServerAdapter() override { return serverAdapter; }
  std::string OdbcDriver() override { return odbcDriver; }

  std::optional<std::string> saPassword;
  std::optional<std::string> serverName;
  std::string clientChoice = "auto";
  std::optional<std::string> connectionLogin;
  std::optional<std::string> connectionPassword;
  std::optional<std::string> appLoginPassword = "Segredo1";
  std::optional<std::string> dropPassword = "APAGAR";
  // When false, Read throws even for a password that is set; DropPasswordMatches doesn't look at
  // it.
  bool storeAnswers = true;
  int dropChecks = 0;
  const char* serverAdapter = "local";
  const char* odbcDriver = "FreeTDS";

 private:
  // Keeps two cases apart: nullopt means the store holds no such password, an exception that it
  // couldn't be asked.
  std::optional<std::string> Read(const std::optional<std::string>& value) const {
    if (!storeAnswers) throw platform::SettingsError("no credential store answers");
    return value;
  }
};

}  // namespace fakes
