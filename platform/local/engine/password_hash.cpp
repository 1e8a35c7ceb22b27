/*
 * Hashes and checks passwords with libsodium and draws random login identifiers as hex text, each
 * function first making sure that the library is initialised.
 */
#include "platform/local/engine/password_hash.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace platform::local {

namespace {

void InitialiseSodium() {
  // A repeated call returns 1, which is no error, so every function may call this.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

std::string HashPassword(const std::string& password) {
  InitialiseSodium();
  std::array<char, crypto_pwhash_STRBYTES> hash{};
  if (crypto_pwhash_str(hash.data(), password.data(), password.size(),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  // The conversion stops at the terminating zero and drops the unused rest of the buffer.
  return hash.data();
}

bool PasswordMatches(const std::string& hash, const std::string& password) {
  InitialiseSodium();
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string NewSid() {
  InitialiseSodium();
  std::array<unsigned char, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  // Sixteen bytes give 32 hex digits, plus the terminating zero.
  std::array<char, 2 * 16 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  return hex.data();
}

}  // namespace platform::local
