// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace platform::local {

// A login's password as the server keeps it: "sha512$SALT$DIGEST" in hex, the digest being
// SHA-512 of a random 16-byte salt followed by the password. Cheap per login, as the real
// server's salted hash is; every client call checks it once.
std::string HashPassword(const std::string& password);

// Also accepts the Argon2id strings (libsodium's crypto_pwhash_str) that older instances hold.
bool PasswordMatches(const std::string& hash, const std::string& password);

// True for a hash of an older form, which a successful login replaces with HashPassword's.
bool IsOutdatedHash(const std::string& hash);

// A new random security identifier for a login.
std::string NewSid();

}  // namespace platform::local
