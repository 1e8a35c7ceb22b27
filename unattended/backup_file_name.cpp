// SPDX-License-Identifier: MIT
#include "unattended/backup_file_name.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace unattended {
namespace {

// What follows the name: "_AAAA-MM-DD_HHMMSS.bak", 'd' standing for a digit.
constexpr std::string_view kStampPattern = "_dddd-dd-dd_dddddd.bak";

// Checks the shape, not the calendar: a month of 99 passes. The length must be compared first,
// since the loop indexes the pattern by the text's positions.
bool MatchesStamp(std::string_view text) {
  if (text.size() != kStampPattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool matches =
        kStampPattern[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == kStampPattern[i];
    if (!matches) return false;
  }
  return true;
}

}  // namespace

std::string BackupFileName(const std::string& database, const platform::LocalDateTime& at) {
  char stamp[40];
  // Zero padding gives each part a fixed width, which MatchesStamp requires and which makes the
  // order of the text the order in time.
  std::snprintf(stamp, sizeof stamp, "_%04d-%02d-%02d_%02d%02d%02d.bak", at.year, at.month, at.day,
                at.hour, at.minute, at.second);
  return database + stamp;
}

// The suffix makes the ending too long for MatchesStamp. Given a full path, it keeps the temporary
// file in the same folder.
std::string PartialFileName(const std::string& backupFileName) {
  return backupFileName + ".parcial";
}

// The stamp must follow the name at once, so VENDAS does not claim VENDAS_2_2026-12-21_023000.bak.
bool IsBackupFileOf(const std::string& fileName, const std::string& database) {
  return !database.empty() && fileName.starts_with(database) &&
         MatchesStamp(std::string_view(fileName).substr(database.size()));
}

std::vector<std::string> BackupsBeyondNewest(const std::vector<std::string>& fileNames,
                                             const std::string& database, int keep) {
  std::vector<std::string> backups;
  for (const std::string& name : fileNames) {
    if (IsBackupFileOf(name, database)) backups.push_back(name);
  }
  // One database's names differ only in their stamps, which sort as the times they stand for.
  std::sort(backups.begin(), backups.end());
  const std::size_t kept = keep > 0 ? static_cast<std::size_t>(keep) : 0;
  // Returning here keeps the unsigned subtraction below from wrapping. With 5 backups and keep 2,
  // the resize leaves the 3 oldest.
  if (backups.size() <= kept) return {};
  backups.resize(backups.size() - kept);
  return backups;
}

}  // namespace unattended
