// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace platform::settings {

// The secrets the program keeps.
enum class SettingName {
  kSaPassword,
  kAppLoginPassword,
  kDropPassword,
  kConnectionPassword,
};

inline constexpr SettingName kAllSettingNames[] = {
    SettingName::kSaPassword, SettingName::kAppLoginPassword, SettingName::kDropPassword,
    SettingName::kConnectionPassword};

// The name the configuration command uses: "sa-password", "app-login-password", "drop-password",
// "connection-password".
std::string_view CommandNameOf(SettingName name);

// The setting with that command name, or nullopt.
std::optional<SettingName> SettingWithCommandName(std::string_view commandName);

}  // namespace platform::settings
