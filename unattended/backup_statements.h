// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace unattended {

// BACKUP DATABASE [name] TO DISK = 'path' WITH INIT[, CHECKSUM], STATS = 10: the name
// bracket-quoted with "]" doubled, the path with "'" doubled.
std::string BackupToDiskStatement(const std::string& database, const std::string& path,
                                  bool checksum);

// RESTORE VERIFYONLY FROM DISK = 'path'[ WITH CHECKSUM].
std::string VerifyOnlyStatement(const std::string& path, bool checksum);

// CHECKSUM came with SQL Server 2005 (version 9).
bool ServerHasChecksum(int majorVersion);

}  // namespace unattended
