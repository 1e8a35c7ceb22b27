#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/storage/catalogue_records.h"
#include "platform/local/storage/sqlite_database.h"

namespace platform::local {

struct BackupFileEntry {
  std::string logicalName;
  std::string physicalName;
  std::string type;  // "D" data, "L" log
  std::optional<std::string> fileGroup;
  std::int64_t size = 0;
  std::int64_t maxSize = 0;
  Bytes content;
};

// One backup of a database: its files (data file first), users and role members.
struct BackupSet {
  std::string database;
  std::vector<BackupFileEntry> files;
  std::vector<UserRecord> users;
  std::vector<RoleMemberRecord> roleMembers;
};

// Backup files are containers of our own: a SQLite file with a magic tag and the backup sets in
// order, each with a checksum. `shownPath` is the path as the statement named it, for messages.

// Adds the set after those already in the file, creating the file when there is none; returns
// the set's position, from 1. Raises ServerError (3201, 3241).
int AppendBackupSet(const std::filesystem::path& file, const std::string& shownPath,
                    const BackupSet& set);

// Raises ServerError: 3201 when the file cannot be opened, 3241 when it is not a whole backup.
BackupSet ReadFirstBackupSet(const std::filesystem::path& file, const std::string& shownPath);

}  // namespace platform::local
