// SPDX-License-Identifier: MIT
#include <windows.h>

// Needs the types of windows.h.
#include <wincred.h>

#include <QtCore/QString>
#include <system_error>
#include <vector>

#include "platform/settings.h"
#include "platform/settings/secret_store.h"

namespace platform::settings {
namespace {

// One generic credential per key, named like QtKeychain's so that the entries read the same in
// the Credential Manager.
std::wstring TargetName(const std::string& key) {
  // The key "k" gives the target "utilbd/k". Reading, writing and removing all build the name
  // here, so a change would leave the entries already stored out of reach.
  return QString(QStringLiteral("utilbd/") + QString::fromStdString(key)).toStdWString();
}

[[noreturn]] void RaiseStoreError(DWORD error) {
  const std::string detail = std::system_category().message(static_cast<int>(error));
  if (error == ERROR_ACCESS_DENIED) {
    throw SettingsError("O cofre de senhas do sistema recusou o acesso: " + detail);
  }
  throw SettingsError("O cofre de senhas do sistema não respondeu: " + detail);
}

}  // namespace

std::optional<std::string> SecretStore::Read(const std::string& key) {
  PCREDENTIALW credential = nullptr;
  if (!::CredReadW(TargetName(key).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
    const DWORD error = ::GetLastError();
    // Only a missing entry becomes nullopt; a refusal or another failure must not look like a
    // password that was never set.
    if (error == ERROR_NOT_FOUND) return std::nullopt;
    RaiseStoreError(error);
  }
  // The blob is counted bytes with no terminator, so its size bounds the copy. The copy has to
  // come before the wipe and CredFree.
  std::string value(reinterpret_cast<const char*>(credential->CredentialBlob),
                    credential->CredentialBlobSize);
  ::SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
  ::CredFree(credential);
  return value;
}

void SecretStore::Write(const std::string& key, const std::string& value) {
  // Kept in a variable because the credential holds a bare, writable pointer into it until
  // CredWriteW returns.
  std::wstring target = TargetName(key);
  // A separate copy of the bytes, unconverted, that can be wiped once the call is over.
  std::vector<BYTE> blob(value.begin(), value.end());
  CREDENTIALW credential = {};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
  credential.CredentialBlob = blob.data();
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  const BOOL written = ::CredWriteW(&credential, 0);
  // Taken before any later call can replace it; it has a meaning only when the write failed.
  const DWORD error = ::GetLastError();
  ::SecureZeroMemory(blob.data(), blob.size());
  if (!written) RaiseStoreError(error);
}

void SecretStore::Remove(const std::string& key) {
  if (::CredDeleteW(TargetName(key).c_str(), CRED_TYPE_GENERIC, 0)) return;
  const DWORD error = ::GetLastError();
  if (error != ERROR_NOT_FOUND) RaiseStoreError(error);
}

}  // namespace platform::settings
