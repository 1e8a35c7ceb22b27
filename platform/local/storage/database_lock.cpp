// SPDX-License-Identifier: MIT
#include "platform/local/storage/database_lock.h"

#include <cctype>
#include <cstdio>

#include "platform/local/storage/checksum.h"

namespace platform::local {

namespace {

// Names are compared without letter case; the hash keeps any name a plain file name.
std::filesystem::path LockFile(const std::filesystem::path& instance, const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(Checksum(folded.data(), folded.size(), 0)));
  const std::filesystem::path folder = instance / "locks";
  std::filesystem::create_directories(folder);
  return folder / (std::string(hex) + ".lock");
}

}  // namespace

DatabaseLock::DatabaseLock(const std::filesystem::path& instance, const std::string& database,
                           Mode mode)
    : file_(LockFile(instance, database), FileHandle::Open::kReadWriteCreate) {
  if (mode == Mode::kShared) {
    file_.LockShared();
  } else {
    file_.LockExclusive();
  }
}

}  // namespace platform::local
