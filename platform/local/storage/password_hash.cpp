// SPDX-License-Identifier: MIT
#include "platform/local/storage/password_hash.h"

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <string_view>

namespace platform::local {

namespace {

// Makes and checks the text stored in place of a password, and makes random SIDs. HashPassword
// writes "sha512$", the salt in hex, "$" and the digest in hex; PasswordMatches picks the check by
// prefix, recomputing the digest for that form and leaving Argon2id strings to libsodium. Each
// public function that calls libsodium initialises it first.
constexpr std::string_view kPrefix = "sha512$";
constexpr std::size_t kSaltBytes = 16;
constexpr std::string_view kArgon2idPrefix = "$argon2id$";

using Salt = std::array<unsigned char, kSaltBytes>;
using Digest = std::array<unsigned char, crypto_hash_sha512_BYTES>;

void InitialiseSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

template <std::size_t N>
std::string Hex(const std::array<unsigned char, N>& bytes) {
  std::array<char, 2 * N + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  return hex.data();
}

// Exactly 2 * N hex digits, nothing else.
template <std::size_t N>
bool FromHex(std::string_view hex, std::array<unsigned char, N>& bytes) {
  std::size_t length = 0;
  const char* end = nullptr;
  // For a 16-byte array the text must have 32 characters. The decoder stops at the first character
  // that is not a hex digit, so length and end are checked to make sure it read them all.
  return hex.size() == 2 * N &&
         sodium_hex2bin(bytes.data(), N, hex.data(), hex.size(), nullptr, &length, &end) == 0 &&
         length == N && end == hex.data() + hex.size();
}

// The salt goes in before the password; swapping them would make every stored digest of this form
// fail to match.
Digest SaltedDigest(const Salt& salt, const std::string& password) {
  crypto_hash_sha512_state state;
  crypto_hash_sha512_init(&state);
  crypto_hash_sha512_update(&state, salt.data(), salt.size());
  crypto_hash_sha512_update(&state, reinterpret_cast<const unsigned char*>(password.data()),
                            password.size());
  Digest digest{};
  crypto_hash_sha512_final(&state, digest.data());
  return digest;
}

bool SaltedDigestMatches(std::string_view hash, const std::string& password) {
  // The caller has already checked that the prefix is there; remove_prefix does not check it.
  hash.remove_prefix(kPrefix.size());
  const std::size_t separator = hash.find('$');
  Salt salt{};
  Digest stored{};
  if (separator == std::string_view::npos || !FromHex(hash.substr(0, separator), salt) ||
      !FromHex(hash.substr(separator + 1), stored)) {
    return false;
  }
  const Digest computed = SaltedDigest(salt, password);
  // sodium_memcmp takes the same time wherever the first difference lies, so timing does not show
  // how much of the digest agreed.
  return sodium_memcmp(computed.data(), stored.data(), stored.size()) == 0;
}

}  // namespace

std::string HashPassword(const std::string& password) {
  InitialiseSodium();
  Salt salt{};
  // A new salt each time means the same password gives a different string at each call, so hashes
  // must be compared through PasswordMatches.
  randombytes_buf(salt.data(), salt.size());
  return std::string(kPrefix) + Hex(salt) + "$" + Hex(SaltedDigest(salt, password));
}

bool PasswordMatches(const std::string& hash, const std::string& password) {
  InitialiseSodium();
  if (hash.starts_with(kPrefix)) return SaltedDigestMatches(hash, password);
  if (IsOutdatedHash(hash)) {
    // An Argon2id string carries its own salt and cost settings, so nothing else is needed to
    // verify it.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
  }
  return false;
}

bool IsOutdatedHash(const std::string& hash) {
  return hash.starts_with(kArgon2idPrefix);
}

// Sixteen random bytes become 32 hex digits.
std::string NewSid() {
  InitialiseSodium();
  std::array<unsigned char, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return Hex(bytes);
}

}  // namespace platform::local
