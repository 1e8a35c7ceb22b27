// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace unattended {

// When a backup was begun, as its name tells: the local date and time, then which of the runs
// begun in that second it is (1 for the first).
struct BackupStamp {
  platform::LocalDateTime at;
  int sequence = 1;
};

// "VENDAS_2026-12-21_023000.bak": the database's name, then the local date and time it began;
// a later run begun in the same second gets "_2.bak", "_3.bak" and so on.
std::string BackupFileName(const std::string& database, const BackupStamp& stamp);

// The name a backup is written under until it is verified: no backup's name matches it.
std::string PartialFileName(const std::string& backupFileName);

// The stamp of a name of exactly that pattern, for exactly that database (letter case included).
std::optional<BackupStamp> StampOf(const std::string& fileName, const std::string& database);

bool IsBackupFileOf(const std::string& fileName, const std::string& database);

// True for the temporary name of one of the database's backups.
bool IsPartialFileOf(const std::string& fileName, const std::string& database);

// True when `a` comes after `b`.
bool IsLater(const platform::LocalDateTime& a, const platform::LocalDateTime& b);

// Among the database's backups named, those beyond its newest `keep`, oldest first; no other name.
std::vector<std::string> BackupsBeyondNewest(const std::vector<std::string>& fileNames,
                                             const std::string& database, int keep);

}  // namespace unattended
