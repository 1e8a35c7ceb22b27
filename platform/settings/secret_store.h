// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace platform::settings {

// The operating system's credential store under the service "utilbd": the Windows Credential
// Manager directly, the Secret Service on Linux through QtKeychain, whose calls each run a job to
// the end in a local event loop, so a QCoreApplication must exist there. Every failure of the store
// raises platform::SettingsError; there is never a fallback to plain storage.
class SecretStore {
 public:
  // nullopt when the store holds no entry for the key.
  std::optional<std::string> Read(const std::string& key);
  void Write(const std::string& key, const std::string& value);
  // Removing an entry that does not exist is not an error.
  void Remove(const std::string& key);
};

}  // namespace platform::settings
