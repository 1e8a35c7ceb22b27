// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace platform::local {

// The order in which the server lists names (its case-insensitive, accent-sensitive collation):
// blanks and punctuation, then symbols, digits and letters, as the Unicode collation orders
// them; letter case ignored; accents only where the letters are otherwise equal. Negative, zero
// or positive, as memcmp.
int CompareNamesAsServer(std::string_view left, std::string_view right);

// The name under which the catalogue's SQLite connections know that order.
inline constexpr const char* kServerNameCollation = "SERVER_ORDER";

}  // namespace platform::local
