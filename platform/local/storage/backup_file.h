// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/storage/catalogue_records.h"
#include "platform/local/storage/file_handle.h"

namespace platform::local {

struct BackupFileEntry {
  std::string logicalName;
  std::string physicalName;
  std::string type;  // "D" data, "L" log
  std::optional<std::string> fileGroup;
  std::int64_t size = 0;
  std::int64_t maxSize = 0;
};

// What a set holds, numbered as the server's BackupType is.
enum class BackupKind : int { kDatabase = 1, kLog = 2, kDifferential = 5 };

// One backup of a database: its files (data file first), users and role members, with CHECKSUM
// each file's content checksum (none without), and what made it when. Sets of the earlier
// formats name no server (serverVersion empty) and no times (0).
struct BackupSet {
  std::string database;
  std::vector<BackupFileEntry> files;
  std::vector<UserRecord> users;
  std::vector<RoleMemberRecord> roleMembers;
  std::vector<std::uint64_t> checksums;
  BackupKind kind = BackupKind::kDatabase;
  std::string serverVersion;  // the product version of the server that made it: "8.00.2039"
  std::string serverName;     // that server's name, as its messages give it
  std::int64_t started = 0;   // seconds since 1970 (UTC) when the backup began and ended
  std::int64_t finished = 0;
};

// Backup files are media of our own: two alternating superblocks (each with a checksum) name how
// many sets are visible and where they end; each set is a header listing its files, with a
// checksum, followed by the files' bytes in chunks, each with a checksum bound to its place.
// An append writes past the visible end, syncs, and only then writes the superblock that shows
// it, so a failed or killed append leaves the earlier sets as they were. A set that replaces the
// others (INIT) is written the same way where no visible set lies (before the first when it fits
// there, else past the end) and shown alone by the next superblock. Writers queue on a lock
// of the file; readers take none, as the visible part never changes. Files of the earlier
// format (a SQLite container) are still read. `shownPath` is the path as the statement named it.

// Told how many more bytes of the set's files were read, as the reading goes.
using ReadProgress = std::function<void(std::uint64_t bytes)>;

struct BackupWriteOptions {
  // INIT: the new set becomes the file's only one, once it is whole.
  bool replaceSets = false;
  // CHECKSUM: each file's content checksum goes into the set's header.
  bool checksums = false;
  // Files the backup file must not be, whatever name reaches it (a link, another path).
  std::vector<std::filesystem::path> refused;
  ReadProgress progress;
};

// Every set of the file, in order, as their headers hold them (their files' bytes unread).
// Raises ServerError: 3201 when the file cannot be opened, 3241 when it is not a backup.
std::vector<BackupSet> ReadBackupSets(const std::filesystem::path& file,
                                      const std::string& shownPath);

// Adds the set after those already in the file, creating the file when there is none, with the
// content of each entry read from the file at the same index of `sources`. Returns the set's
// position, from 1. Raises ServerError (3201, 3202, 3241).
int AppendBackupSet(const std::filesystem::path& file, const std::string& shownPath,
                    const BackupSet& set, const std::vector<std::filesystem::path>& sources,
                    const BackupWriteOptions& options = {});

// One set of a backup file (from 1): its header at once, its files' bytes on demand.
class BackupReader {
 public:
  // Raises ServerError: 3201 when the file cannot be opened, 3241 when it is not a backup, 3246
  // when it holds no such set.
  BackupReader(const std::filesystem::path& file, const std::string& shownPath, int position = 1);
  ~BackupReader();

  const BackupSet& Set() const;
  // Writes the file at that index of the set into target from its start, checking every
  // chunk; raises ServerError 3241 at the first damaged one, and 3189 when the content differs
  // from the checksum the set holds for it.
  void CopyFile(std::size_t index, FileHandle& target, const ReadProgress& progress = {}) const;
  // Reads and checks every chunk of that file as CopyFile does, writing nothing.
  void CheckFile(std::size_t index, const ReadProgress& progress = {}) const;

 private:
  class Source;
  std::unique_ptr<Source> source_;
};

}  // namespace platform::local
