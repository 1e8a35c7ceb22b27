// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace platform::settings {

// A salted slow hash of the password (Argon2id with the interactive limits), as printable text.
std::string HashDropPassword(std::string_view password);

// Whether the candidate is the password of that hash, compared in constant time. Raises
// platform::SettingsError when the hash is not a well-formed Argon2id hash.
bool DropPasswordHashMatches(std::string_view hash, std::string_view candidate);

}  // namespace platform::settings
