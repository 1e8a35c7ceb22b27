// SPDX-License-Identifier: MIT
#include "unattended/backup_file_name.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <tuple>

namespace unattended {
namespace {

// What follows the name: "_AAAA-MM-DD_HHMMSS", 'd' standing for a digit.
constexpr std::string_view kStampPattern = "_dddd-dd-dd_dddddd";
constexpr std::string_view kExtension = ".bak";
constexpr std::string_view kPartialExtension = ".parcial";
// Three digits at most, matching the four characters, underscore included, that SequenceOf
// accepts.
constexpr int kMostSequence = 999;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Expects digits only; its callers check that first and pass at most four, so the value cannot
// overflow.
int Number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

std::optional<platform::LocalDateTime> DateTimeOf(std::string_view text) {
  if (text.size() != kStampPattern.size()) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool matches = kStampPattern[i] == 'd' ? IsDigit(text[i]) : text[i] == kStampPattern[i];
    if (!matches) return std::nullopt;
  }
  // The offsets follow kStampPattern: in "_2026-12-21_023000" the year starts at 1, the month at
  // 6, the day at 9 and the time at 12. A change to the pattern must change them too.
  return platform::LocalDateTime{Number(text.substr(1, 4)),  Number(text.substr(6, 2)),
                                 Number(text.substr(9, 2)),  Number(text.substr(12, 2)),
                                 Number(text.substr(14, 2)), Number(text.substr(16, 2))};
}

// "" for the first run of a second, "_2" to "_999" for the later ones: no leading zero.
std::optional<int> SequenceOf(std::string_view text) {
  if (text.empty()) return 1;
  // Each sequence has a single spelling: "_02" is refused here and "_1" below, since the first run
  // has no suffix.
  if (text.size() < 2 || text.size() > 4 || text[0] != '_' || text[1] == '0') return std::nullopt;
  if (!std::all_of(text.begin() + 1, text.end(), IsDigit)) return std::nullopt;
  const int sequence = Number(text.substr(1));
  if (sequence < 2) return std::nullopt;
  return sequence;
}

// Compares from the year down to the sequence, as numbers, so "_10" comes after "_9", which
// sorting the names as text would reverse.
auto Ordered(const BackupStamp& s) {
  return std::make_tuple(s.at.year, s.at.month, s.at.day, s.at.hour, s.at.minute, s.at.second,
                         s.sequence);
}

}  // namespace

std::string BackupFileName(const std::string& database, const BackupStamp& stamp) {
  const platform::LocalDateTime& at = stamp.at;
  char text[48];
  std::snprintf(text, sizeof text, "_%04d-%02d-%02d_%02d%02d%02d", at.year, at.month, at.day,
                at.hour, at.minute, at.second);
  std::string name = database + text;
  // The cap keeps the suffix within what StampOf can read back.
  if (stamp.sequence > 1) name += "_" + std::to_string(std::min(stamp.sequence, kMostSequence));
  return name + std::string(kExtension);
}

std::string PartialFileName(const std::string& backupFileName) {
  return backupFileName + std::string(kPartialExtension);
}

std::optional<BackupStamp> StampOf(const std::string& fileName, const std::string& database) {
  if (database.empty() || !fileName.starts_with(database) || !fileName.ends_with(kExtension)) {
    return std::nullopt;
  }
  std::string_view rest(fileName);
  // For VENDAS, "VENDAS_2026-12-21_023000_2.bak" leaves "_2026-12-21_023000_2": 18 characters of
  // stamp, then the sequence. A file of VENDAS_SP leaves "_SP_2026..." and fails the pattern. If
  // name and extension overlap, the length wraps around, but substr stops at the end and the few
  // characters left are refused by the size check.
  rest = rest.substr(database.size(), rest.size() - database.size() - kExtension.size());
  if (rest.size() < kStampPattern.size()) return std::nullopt;
  const auto at = DateTimeOf(rest.substr(0, kStampPattern.size()));
  const auto sequence = SequenceOf(rest.substr(kStampPattern.size()));
  if (!at || !sequence) return std::nullopt;
  return BackupStamp{*at, *sequence};
}

bool IsBackupFileOf(const std::string& fileName, const std::string& database) {
  return StampOf(fileName, database).has_value();
}

bool IsPartialFileOf(const std::string& fileName, const std::string& database) {
  return fileName.ends_with(kPartialExtension) &&
         IsBackupFileOf(fileName.substr(0, fileName.size() - kPartialExtension.size()), database);
}

bool IsLater(const platform::LocalDateTime& a, const platform::LocalDateTime& b) {
  // The equal sequences cancel out, leaving the times alone to decide; equal times give false.
  return Ordered({a, 1}) > Ordered({b, 1});
}

std::vector<std::string> BackupsBeyondNewest(const std::vector<std::string>& fileNames,
                                             const std::string& database, int keep) {
  std::vector<std::pair<BackupStamp, std::string>> backups;
  for (const std::string& name : fileNames) {
    if (const auto stamp = StampOf(name, database)) backups.emplace_back(*stamp, name);
  }
  std::sort(backups.begin(), backups.end(),
            [](const auto& a, const auto& b) { return Ordered(a.first) < Ordered(b.first); });
  // A keep of zero or less keeps none, so every backup of the database is returned.
  const std::size_t kept = keep > 0 ? static_cast<std::size_t>(keep) : 0;
  std::vector<std::string> beyond;
  // Adding kept to i avoids an unsigned subtraction that would wrap when there are fewer backups
  // than kept. With 5 backups and keep 3, the indexes 0 and 1 are returned, the two oldest.
  for (std::size_t i = 0; i + kept < backups.size(); ++i) beyond.push_back(backups[i].second);
  return beyond;
}

}  // namespace unattended
