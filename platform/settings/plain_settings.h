// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace platform::settings {

// The program's plain settings (QSettings, organisation and application "utilbd", native
// format). Never a secret in clear. Writes are synced at once and the file is then made
// readable by its owner alone; a write that does not reach the file raises
// platform::SettingsError and leaves the stored value as it was.
std::optional<std::string> ReadPlainSetting(const std::string& key);
void WritePlainSetting(const std::string& key, const std::string& value);
void RemovePlainSetting(const std::string& key);

}  // namespace platform::settings
