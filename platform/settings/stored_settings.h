// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "platform/settings.h"
#include "platform/settings/secret_store.h"
#include "platform/settings/setting_name.h"

namespace platform::settings {

// Whether a setting holds a value; kSetEmpty only for a password stored explicitly empty.
enum class SettingState { kNotSet, kSet, kSetEmpty };

// The SA login and the connection's login may have no password on a server; no other secret.
constexpr bool CanBeEmpty(SettingName name) {
  return name == SettingName::kSaPassword || name == SettingName::kConnectionPassword;
}

// The program's settings as they are really kept: the SA, application-login and connection
// passwords in the operating system's credential store (QtKeychain, service "utilbd"), the drop
// password only as a salted slow hash among the plain settings. Every call goes to the store again;
// nothing is cached. The credential store needs a running QCoreApplication (see SecretStore).
class StoredSettings final : public platform::Settings {
 public:
  std::optional<std::string> SaPassword() override;
  std::optional<std::string> AppLoginPassword() override;
  bool DropPasswordMatches(const std::string& candidate) override;
  std::optional<std::string> ServerName() override;
  std::string ClientChoice() override;
  std::optional<std::string> ConnectionLogin() override;
  std::string ServerAdapter() override;
  std::string OdbcDriver() override;
  std::optional<std::string> ConnectionPassword() override;

  // Stores a new value. Raises SettingsError, storing nothing, when the value is refused
  // (RefusalOf) or the store fails; the previous value then stays.
  void Set(SettingName name, const std::string& value);
  // Stores an explicitly empty password, for a login that has none on its server; raises
  // SettingsError for a setting that cannot be empty (CanBeEmpty).
  void SetEmpty(SettingName name);
  // Forgets the value; clearing a setting that is not set does nothing.
  void Clear(SettingName name);
  SettingState StateOf(SettingName name);
  bool IsSet(SettingName name) { return StateOf(name) != SettingState::kNotSet; }

 private:
  SecretStore secrets_;
};

}  // namespace platform::settings
