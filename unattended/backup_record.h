// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace unattended {

// The record a database's backups keep in their folder, "NOME.utilbd-backup": one line for each
// run that began, ended, verified a backup or removed one. Only the run holding it writes to it,
// and only at its end; a line cut short by a power cut is no line.
struct BackupRecord {
  // The database's backups that a run verified, by file name, with their sizes then.
  std::map<std::string, std::uint64_t> verified;
  // The run that began and never ended: its start ("2026-12-21 02:30:00") and its file's path.
  struct Run {
    std::string started;
    std::string file;
  };
  std::optional<Run> unfinished;
};

// The record's file name in the folder.
std::string RecordFileName(const std::string& database);

BackupRecord ReadRecord(const std::string& text);

// The lines a run appends.
std::string BeganLine(const std::string& started, const std::string& file);
std::string EndedLine();
std::string VerifiedLine(const std::string& fileName, std::uint64_t size);
std::string RemovedLine(const std::string& fileName);

}  // namespace unattended
