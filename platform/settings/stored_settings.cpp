// SPDX-License-Identifier: MIT
#include "platform/settings/stored_settings.h"

#include "platform/settings/drop_password_hash.h"
#include "platform/settings/plain_settings.h"
#include "platform/settings/server_settings.h"
#include "platform/settings/setting_rules.h"

namespace platform::settings {
namespace {

// Gives each setting its own place. Passwords that must be read back go through the secret store,
// the drop password is kept only as a hash in the plain settings, and the server's name, client
// and login come from one ReadServerSettings call per request. Set, Clear and StateOf divert
// kDropPassword first and ask SecretKeyOf for the key of the others.
const std::string kSaPasswordKey = "SaPassword";
const std::string kAppLoginPasswordKey = "AppLoginPassword";
const std::string kConnectionPasswordKey = "ConnectionPassword";
const std::string kDropPasswordHashKey = "security/dropPasswordHash";

// kDropPassword falls through to the application login's key, so it must not get this far: Set,
// Clear and StateOf test for it beforehand, and SetEmpty's CanBeEmpty check rejects it.
const std::string& SecretKeyOf(SettingName name) {
  switch (name) {
    case SettingName::kSaPassword:
      return kSaPasswordKey;
    case SettingName::kConnectionPassword:
      return kConnectionPasswordKey;
    case SettingName::kAppLoginPassword:
    case SettingName::kDropPassword:
      break;
  }
  return kAppLoginPasswordKey;
}

}  // namespace

std::optional<std::string> StoredSettings::SaPassword() {
  return secrets_.Read(kSaPasswordKey);
}

std::optional<std::string> StoredSettings::AppLoginPassword() {
  return secrets_.Read(kAppLoginPasswordKey);
}

std::optional<std::string> StoredSettings::ServerName() {
  return ReadServerSettings().name;
}

std::string StoredSettings::ClientChoice() {
  return ReadServerSettings().client;
}

std::optional<std::string> StoredSettings::ConnectionLogin() {
  return ReadServerSettings().connectionLogin;
}

std::string StoredSettings::ServerAdapter() {
  return ReadServerSettings().adapter;
}

std::string StoredSettings::OdbcDriver() {
  return ReadServerSettings().odbcDriver;
}

std::optional<std::string> StoredSettings::ConnectionPassword() {
  return secrets_.Read(kConnectionPasswordKey);
}

bool StoredSettings::DropPasswordMatches(const std::string& candidate) {
  const std::optional<std::string> hash = ReadPlainSetting(kDropPasswordHashKey);
  // A missing hash raises an error instead of returning false, so the caller can tell "never
  // defined" from "wrong password".
  if (!hash) {
    throw SettingsError(
        "Nenhuma senha de exclusão foi definida; defina-a com \"utilbd-config set "
        "drop-password\".");
  }
  return DropPasswordHashMatches(*hash, candidate);
}

void StoredSettings::Set(SettingName name, const std::string& value) {
  if (const std::optional<std::string> refusal = RefusalOf(name, value)) {
    throw SettingsError(*refusal);
  }
  if (name == SettingName::kDropPassword) {
    WritePlainSetting(kDropPasswordHashKey, HashDropPassword(value));
  } else {
    secrets_.Write(SecretKeyOf(name), value);
  }
}

void StoredSettings::SetEmpty(SettingName name) {
  if (!CanBeEmpty(name)) {
    throw SettingsError("Só a senha do SA e a de conexão podem ficar vazias.");
  }
  // Writes straight to the store because Set would refuse an empty value through RefusalOf.
  secrets_.Write(SecretKeyOf(name), "");
}

void StoredSettings::Clear(SettingName name) {
  if (name == SettingName::kDropPassword) {
    RemovePlainSetting(kDropPasswordHashKey);
  } else {
    secrets_.Remove(SecretKeyOf(name));
  }
}

SettingState StoredSettings::StateOf(SettingName name) {
  const std::optional<std::string> value = name == SettingName::kDropPassword
                                               ? ReadPlainSetting(kDropPasswordHashKey)
                                               : secrets_.Read(SecretKeyOf(name));
  if (!value) return SettingState::kNotSet;
  // An optional holding "" gives kSetEmpty, for which IsSet is true; only nullopt means not set.
  return value->empty() ? SettingState::kSetEmpty : SettingState::kSet;
}

}  // namespace platform::settings
