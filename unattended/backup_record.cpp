// SPDX-License-Identifier: MIT
#include "unattended/backup_record.h"

#include <charconv>

namespace unattended {
namespace {

// Builds the lines of a backup record and replays them, in order, into a BackupRecord. Writing and
// reading share these prefixes, so changing one makes the lines already on disk unreadable. Later
// lines amend what earlier ones set, and a line of no known kind is passed over without an error.
constexpr std::string_view kBegan = "início ";
constexpr std::string_view kEnded = "fim";
constexpr std::string_view kVerified = "verificado ";
constexpr std::string_view kRemoved = "apagado ";
// "2026-12-21 02:30:00"
constexpr std::size_t kDateTimeSize = 19;

// "NAME SIZE": the name holds no blank (its database's name and a stamp).
void ReadVerified(std::string_view text, BackupRecord& record) {
  const std::size_t blank = text.rfind(' ');
  if (blank == std::string_view::npos) return;
  std::uint64_t size = 0;
  const std::string_view digits = text.substr(blank + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
  // A size that overflows or has anything after its digits drops the whole line.
  if (error != std::errc() || end != digits.data() + digits.size()) return;
  record.verified[std::string(text.substr(0, blank))] = size;
}

void ReadLine(std::string_view line, BackupRecord& record) {
  // The strict comparison guarantees a character after the date and time, so the substr past the
  // separating blank stays in range.
  if (line.starts_with(kBegan) && line.size() > kBegan.size() + kDateTimeSize) {
    const std::string_view rest = line.substr(kBegan.size());
    // A later beginning replaces one that never ended.
    record.unfinished = BackupRecord::Run{std::string(rest.substr(0, kDateTimeSize)),
                                          std::string(rest.substr(kDateTimeSize + 1))};
  } else if (line == kEnded) {
    record.unfinished.reset();
  } else if (line.starts_with(kVerified)) {
    ReadVerified(line.substr(kVerified.size()), record);
  } else if (line.starts_with(kRemoved)) {
    record.verified.erase(std::string(line.substr(kRemoved.size())));
  }
}

}  // namespace

std::string RecordFileName(const std::string& database) {
  return database + ".utilbd-backup";
}

BackupRecord ReadRecord(const std::string& text) {
  BackupRecord record;
  std::size_t from = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       from = end + 1, end = text.find('\n', from)) {
    std::string_view line(text.data() + from, end - from);
    if (line.ends_with('\r')) line.remove_suffix(1);
    ReadLine(line, record);
  }
  return record;
}

// The start must be exactly 19 characters, as ReadLine cuts it by length. No builder here adds the
// newline, without which ReadRecord ignores the line.
std::string BeganLine(const std::string& started, const std::string& file) {
  return std::string(kBegan) + started + " " + file;
}

std::string EndedLine() {
  return std::string(kEnded);
}

std::string VerifiedLine(const std::string& fileName, std::uint64_t size) {
  return std::string(kVerified) + fileName + " " + std::to_string(size);
}

std::string RemovedLine(const std::string& fileName) {
  return std::string(kRemoved) + fileName;
}

}  // namespace unattended
