// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

#include "platform/local/storage/file_handle.h"

namespace platform::local {

// A lock on one database name, held across processes for as long as an operation reads
// (shared) or replaces (exclusive) the database's files, so that long operations on one
// database never hold the catalogue and wait only for each other. Raises FileFailure.
// Each name has a file in instance/"locks"; the holder of an exclusive lock that leaves no
// database of the name removes it, and whoever then gets a lock on a removed file takes the
// name's new one instead, so the folder holds the files of existing databases only.
class DatabaseLock {
 public:
  enum class Mode { kShared, kExclusive };
  DatabaseLock(const std::filesystem::path& instance, const std::string& database, Mode mode);

  // The database no longer exists: removes the lock's file, still holding the lock. Only for an
  // exclusive lock, as the last thing done under it: others may take the name's new file at once.
  void Retire();

 private:
  FileHandle file_;
};

}  // namespace platform::local
