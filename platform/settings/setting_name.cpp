// SPDX-License-Identifier: MIT
#include "platform/settings/setting_name.h"

namespace platform::settings {

// Ties each secret to its command name in one switch. The reverse lookup runs the listed settings
// through that same switch, so a new setting needs both a case here and an entry in
// kAllSettingNames.
std::string_view CommandNameOf(SettingName name) {
  switch (name) {
    case SettingName::kSaPassword:
      return "sa-password";
    case SettingName::kAppLoginPassword:
      return "app-login-password";
    case SettingName::kDropPassword:
      return "drop-password";
    case SettingName::kConnectionPassword:
      return "connection-password";
  }
  return {};
}

std::optional<SettingName> SettingWithCommandName(std::string_view commandName) {
  for (SettingName name : kAllSettingNames) {
    if (CommandNameOf(name) == commandName) return name;
  }
  return std::nullopt;
}

}  // namespace platform::settings
