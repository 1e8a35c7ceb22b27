// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/local/storage/backup_file.h"
#include "platform/local/storage/sqlite_database.h"

namespace platform::local {

// A backup set of the earlier format, a SQLite container, with its files' bytes.
struct LegacyBackupSet {
  BackupSet set;
  std::vector<Bytes> contents;
};

// True when the file starts as a SQLite database does.
bool IsLegacyBackupFile(const std::filesystem::path& file);

// Reads and checks the first set; raises ServerError 3241 when it is not whole.
LegacyBackupSet ReadLegacyBackupSet(const std::filesystem::path& file,
                                    const std::string& shownPath);

}  // namespace platform::local
