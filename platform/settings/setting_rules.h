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
// could never match. The connection's password must reach every ODBC driver exactly
// (common::EveryOdbcDriverReadsExactly).
std::optional<std::string> RefusalOf(SettingName name, std::string_view value);

// The longest connection login, in characters: a server's login name.
inline constexpr std::size_t kMaxLoginCharacters = 128;

// Why that login (stored trimmed) cannot be the connection's, or nullopt: blank, longer than
// kMaxLoginCharacters, not UTF-8, a control character, or what a driver would read altered.
std::optional<std::string> RefusalOfConnectionLogin(std::string_view login);

}  // namespace platform::settings
