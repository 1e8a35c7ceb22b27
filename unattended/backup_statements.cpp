// SPDX-License-Identifier: MIT
#include "unattended/backup_statements.h"

#include "common/text.h"
#include "scripts/script_values.h"

namespace unattended {
namespace {

// Builds the SQL text that writes a backup and the text that verifies it, with names and paths
// quoted so that they cannot end their own literal; a database A]B becomes [A]]B]. Nothing is
// executed here.
std::string BracketQuoted(const std::string& name) {
  return "[" + common::ReplaceAll(name, "]", "]]") + "]";
}

std::string SqlText(const std::string& text) {
  return "'" + scripts::QuotedForSql(text) + "'";
}

}  // namespace

std::string BackupToDiskStatement(const std::string& database, const std::string& path,
                                  bool checksum) {
  return "BACKUP DATABASE " + BracketQuoted(database) + " TO DISK = " + SqlText(path) +
         " WITH INIT" + (checksum ? ", CHECKSUM" : "") + ", STATS = 10";
}

std::string VerifyOnlyStatement(const std::string& path, bool checksum) {
  // Pass the flag used for the backup: verifying WITH CHECKSUM fails on a backup written without
  // checksums.
  return "RESTORE VERIFYONLY FROM DISK = " + SqlText(path) + (checksum ? " WITH CHECKSUM" : "");
}

bool ServerHasChecksum(int majorVersion) {
  return majorVersion >= 9;
}

}  // namespace unattended
