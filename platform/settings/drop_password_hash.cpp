// SPDX-License-Identifier: MIT
#include "platform/settings/drop_password_hash.h"

#include <sodium.h>

#include "platform/settings.h"

namespace platform::settings {
namespace {

void InitialiseSodium() {
  if (sodium_init() < 0) throw SettingsError("A biblioteca de criptografia não iniciou.");
}

constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

}  // namespace

std::string HashDropPassword(std::string_view password) {
  InitialiseSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(), kOpsLimit, kMemLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw SettingsError("Não houve memória para calcular o hash da senha de exclusão.");
  }
  return hash;
}

bool DropPasswordHashMatches(std::string_view hash, std::string_view candidate) {
  InitialiseSodium();
  const std::string stored(hash);
  // Verification alone cannot tell a damaged hash from a wrong password; the parameter check
  // decodes the whole text and fails only on a malformed one.
  if (stored.size() >= crypto_pwhash_STRBYTES ||
      crypto_pwhash_argon2id_str_needs_rehash(stored.c_str(), kOpsLimit, kMemLimit) == -1) {
    throw SettingsError(
        "O hash guardado da senha de exclusão está corrompido; defina a senha de novo com "
        "\"utilbd-config set drop-password\".");
  }
  return crypto_pwhash_str_verify(stored.c_str(), candidate.data(), candidate.size()) == 0;
}

}  // namespace platform::settings
