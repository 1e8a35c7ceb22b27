// SPDX-License-Identifier: MIT
#include "platform/unattended/cron_scheduler.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "common/text.h"

namespace platform::unattended {
namespace {

// Keeps daily jobs as lines in the user's crontab, each ending in this marker and the job's name.
// Register and Remove read the whole table, filter it with WithoutJob and write it back whole, so
// other lines survive. List goes the other way and parses marked lines into entries.
constexpr std::string_view kMarker = " # utilbd-backup ";

bool IsLineOf(const std::string& line, const std::string& name) {
  // The name must follow the marker directly and end the line, so "VENDAS" matches neither
  // "VENDAS2" nor "NOVAS VENDAS".
  return line.ends_with(std::string(kMarker) + name);
}

std::vector<std::string> Lines(const std::string& table) {
  std::vector<std::string> lines;
  std::istringstream text(table);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::string TwoDigits(const std::string& field) {
  return field.size() == 1 ? "0" + field : field;
}

// "30 2 * * * command # utilbd-backup VENDAS" as its name, time and command.
std::optional<platform::ScheduledEntry> EntryOf(const std::string& line) {
  // Searches from the end, so marker text inside the command does not cut it short.
  const std::size_t marker = line.rfind(kMarker);
  if (marker == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(0, marker));
  std::string minute, hour, day, month, weekday;
  fields >> minute >> hour >> day >> month >> weekday;
  std::string command;
  std::getline(fields >> std::ws, command);
  return platform::ScheduledEntry{line.substr(marker + kMarker.size()),
                                  TwoDigits(hour) + ":" + TwoDigits(minute), command};
}

}  // namespace

// Cron turns a bare "%" into a line break even inside quotes, hence the refusal. Single quotes
// keep the rest literal for the shell; "it's" becomes 'it'\''s'.
std::string CronQuoted(const std::string& argument) {
  if (argument.find('%') != std::string::npos) {
    throw platform::SystemError("O cron não aceita \"%\" num comando: " + argument);
  }
  return "'" + common::ReplaceAll(argument, "'", "'\\''") + "'";
}

std::string CronLine(const platform::DailyJob& job) {
  // Cron puts the minute first: a job at 02:30 starts with "30 2 * * *".
  std::string line = std::to_string(job.minute) + " " + std::to_string(job.hour) + " * * *";
  for (const std::string& argument : job.command) line += " " + CronQuoted(argument);
  return line + std::string(kMarker) + job.name;
}

std::string WithoutJob(const std::string& table, const std::string& name) {
  std::string kept;
  for (const std::string& line : Lines(table)) {
    if (!IsLineOf(line, name)) kept += line + "\n";
  }
  return kept;
}

// The table is read back: a table without the line as written gets its earlier form again.
std::string CronScheduler::Register(const platform::DailyJob& job) {
  const std::string line = CronLine(job);
  const std::string before = Table();
  Write(WithoutJob(before, job.name) + line + "\n");
  const std::vector<std::string> kept = Lines(Table());
  if (std::find(kept.begin(), kept.end(), line) != kept.end()) return "crontab do usuário";
  Write(before);
  std::string read;
  for (const std::string& keptLine : kept) {
    if (IsLineOf(keptLine, job.name)) read = keptLine;
  }
  throw platform::SystemError(
      "A crontab não guardou o agendamento como pedido (" +
      (read.empty() ? std::string("a linha não está lá") : "ficou \"" + read + "\"") +
      "); ela voltou a ser como era.");
}

bool CronScheduler::Remove(const std::string& name) {
  const std::string table = Table();
  const std::string kept = WithoutJob(table, name);
  // Compares line counts, not text, because WithoutJob ends every line with a break and may differ
  // from a table that lacked the last one.
  if (Lines(kept).size() == Lines(table).size()) return false;
  Write(kept);
  return true;
}

std::vector<platform::ScheduledEntry> CronScheduler::List() {
  std::vector<platform::ScheduledEntry> entries;
  for (const std::string& line : Lines(Table())) {
    // Skips lines commented out in the crontab, even when they still carry the marker.
    if (line.starts_with("#")) continue;
    if (auto entry = EntryOf(line)) entries.push_back(*entry);
  }
  return entries;
}

// An empty table when the user has none yet ("no crontab for ...").
std::string CronScheduler::Table() {
  const CommandResult result = runner_.Run("crontab", {"-l"});
  if (result.exitCode == 0) return result.out;
  // Only this message counts as an empty table. Treating another failure that way would let
  // Register overwrite the user's existing lines.
  if (result.exitCode > 0 && result.out.find("no crontab") != std::string::npos) return {};
  if (result.exitCode < 0)
    throw platform::SystemError("O programa crontab não pôde ser executado.");
  throw platform::SystemError("crontab -l falhou: " + common::Trim(result.out));
}

void CronScheduler::Write(const std::string& table) {
  const CommandResult result = runner_.Run("crontab", {"-"}, table);
  if (result.exitCode != 0) {
    throw platform::SystemError("crontab - falhou: " + common::Trim(result.out));
  }
}

}  // namespace platform::unattended
