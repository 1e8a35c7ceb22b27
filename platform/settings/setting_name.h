// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace platform::settings {

// The three secrets the program keeps.
enum class SettingName {
  kSaPassword,
  kAppLoginPassword,
  kDropPassword,
};

inline constexpr SettingName kAllSettingNames[] = {
    SettingName::kSaPassword, SettingName::kAppLoginPassword, SettingName::kDropPassword};

// The name the configuration command uses: "sa-password", "app-login-password", "drop-password".
std::string_view CommandNameOf(SettingName name);

// The setting with that command name, or nullopt.
std::optional<SettingName> SettingWithCommandName(std::string_view commandName);

}  // namespace platform::settings
