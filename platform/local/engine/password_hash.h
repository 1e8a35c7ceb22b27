#pragma once

#include <string>

namespace platform::local {

// A salted slow hash of the password, as libsodium's crypto_pwhash_str writes it.
std::string HashPassword(const std::string& password);
bool PasswordMatches(const std::string& hash, const std::string& password);

// A new random security identifier for a login.
std::string NewSid();

}  // namespace platform::local
