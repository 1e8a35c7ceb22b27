// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"

namespace unattended {

// "VENDAS_2026-12-21_023000.bak": the database's name, then the local date and time it began.
std::string BackupFileName(const std::string& database, const platform::LocalDateTime& at);

// The name a backup is written under until it is verified: no backup's name matches it.
std::string PartialFileName(const std::string& backupFileName);

// True for a name of exactly that pattern, for exactly that database (letter case included).
bool IsBackupFileOf(const std::string& fileName, const std::string& database);

// The database's backups among the names beyond its newest `keep`, oldest first; no other name.
std::vector<std::string> BackupsBeyondNewest(const std::vector<std::string>& fileNames,
                                             const std::string& database, int keep);

}  // namespace unattended
