// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "catalogue/query.h"

namespace scripts {

// The logical names of the two files a restore moves: the backup's data file and its log file.
struct BackupFiles {
  std::string dataLogicalName;
  std::string logLogicalName;
};

// Reads every row of the open file-list query of the backup `file`. A restore of anything but
// exactly one data file (Type "D") and one log file (Type "L"), with logical names that differ
// when letter case is ignored, as the server compares them, and sizes that are whole numbers of
// bytes whose sum fits the server's signed 64 bits, would fail after the database was dropped:
// raises ScriptValueRefused naming the cause.
BackupFiles ReadBackupFiles(catalogue::Query& fileList, const std::string& file);

}  // namespace scripts
