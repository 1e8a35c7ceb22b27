// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/settings/setting_name.h"

namespace platform::settings {

// The longest password kept, in bytes of UTF-8.
inline constexpr std::size_t kMaxPasswordBytes = 128;

// Why a new value cannot be stored for that setting, in Portuguese, or nullopt when it can.
// Every setting refuses an empty or blank value, one longer than kMaxPasswordBytes, one holding
// NUL or another control character (below 32, DEL) and one that is not well-formed UTF-8. The
// application login's password stands bare in the statement of the scripts that creates the login,
// so it keeps the scripts' rule for bare values (scripts::RefusalOf) in the console's code page.
// The drop password is compared with upper-cased typed text, so a value with lower-case letters
// could never match.
std::optional<std::string> RefusalOf(SettingName name, std::string_view value);

}  // namespace platform::settings
