// SPDX-License-Identifier: MIT
#include "platform/local/storage/database_lock.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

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

// How long a retired file's name may outlive it where the system keeps it until its last handle
// closes (RemoveLockedFile): the time its waiters take to find it retired and let it go.
constexpr std::chrono::seconds kRetiredNameWait{5};

FileHandle OpenLockFile(const std::filesystem::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + kRetiredNameWait;
  for (;;) {
    try {
      return FileHandle(path, FileHandle::Open::kReadWriteCreate);
    } catch (const FileFailure& failure) {
      if (!kRemovedNamesCanLinger || failure.What() != FileFailure::Kind::kDenied ||
          std::chrono::steady_clock::now() > deadline) {
        throw;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

// A retired file stays open in those waiting on it; they find it no longer named and try again.
FileHandle LockedFile(const std::filesystem::path& path, DatabaseLock::Mode mode) {
  for (;;) {
    FileHandle file = OpenLockFile(path);
    if (mode == DatabaseLock::Mode::kShared) {
      file.LockShared();
    } else {
      file.LockExclusive();
    }
    if (file.IsStill(path)) return file;
  }
}

}  // namespace

DatabaseLock::DatabaseLock(const std::filesystem::path& instance, const std::string& database,
                           Mode mode)
    : file_(LockedFile(LockFile(instance, database), mode)) {}

void DatabaseLock::Retire() {
  RemoveLockedFile(file_);
}

}  // namespace platform::local
