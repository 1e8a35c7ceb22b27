// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

#include "platform/local/storage/file_handle.h"

namespace platform::local {

// A lock on one database name, held across processes for as long as an operation reads
// (shared) or replaces (exclusive) the database's files, so that long operations on one
// database never hold the catalogue and wait only for each other. Raises FileFailure.
class DatabaseLock {
 public:
  enum class Mode { kShared, kExclusive };
  DatabaseLock(const std::filesystem::path& instance, const std::string& database, Mode mode);

 private:
  FileHandle file_;
};

}  // namespace platform::local
