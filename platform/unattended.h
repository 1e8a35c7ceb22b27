// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace platform {

// A file that one process at a time holds, through the operating system's own lock: the lock
// goes with the process, however it ends.
class HeldFile {
 public:
  virtual ~HeldFile() = default;

  // Everything in the file, as it is now.
  virtual std::string Text() = 0;
  // Appends the line and "\n", on the disk before it returns. Raises SystemError.
  virtual void Append(const std::string& line) = 0;
};

// The folder backups are written to, as this computer sees it (System renames its files). Paths
// are UTF-8; every call but Exists raises SystemError with the system's reason.
class BackupFolder {
 public:
  virtual ~BackupFolder() = default;

  // The folder as an absolute path, with the platform's separators and no separator at its end
  // but a root's own ("/", "C:\").
  virtual std::string AbsolutePath(const std::string& folder) = 0;
  // The names of the regular files directly in the folder: no folders, no links, no devices.
  virtual std::vector<std::string> FileNames(const std::string& folder) = 0;
  // True when anything exists at the path.
  virtual bool Exists(const std::string& path) = 0;
  virtual std::uint64_t FileSize(const std::string& path) = 0;
  virtual void Remove(const std::string& path) = 0;
  // Opens the file at the path, created for this user alone when missing and never through a
  // link, and holds it until the result is destroyed. While another process holds it, tries again
  // until `waitMilliseconds` have passed, then returns nullptr.
  virtual std::unique_ptr<HeldFile> Hold(const std::string& path,
                                         std::int64_t waitMilliseconds) = 0;
};

// A steady clock for durations (System tells the time of day).
class Clock {
 public:
  virtual ~Clock() = default;

  // A count that only ever grows.
  virtual std::int64_t Milliseconds() = 0;
};

// The log of the unattended backups, one line a run, in the user's data folder.
class RunLog {
 public:
  virtual ~RunLog() = default;

  // Appends the line and a line break. Raises SystemError.
  virtual void Append(const std::string& line) = 0;
  // The lines so far, without their line breaks; none when there is no log yet.
  virtual std::vector<std::string> Lines() = 0;
  virtual std::string Path() = 0;
};

// A command the system's scheduler runs every day at a time of day.
struct DailyJob {
  std::string name;  // one job a name
  int hour = 0;
  int minute = 0;
  std::vector<std::string> command;  // the executable's absolute path, then its arguments
};

// The job's time of day, "HH:MM".
inline std::string TimeText(const DailyJob& job) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", job.hour, job.minute);
  return text;
}

// How a scheduler describes the job: these words, then its name.
inline constexpr std::string_view kJobDescription = "utilbd-backup: backup diário da base ";

// A job as the scheduler holds it.
struct ScheduledEntry {
  std::string name;
  std::string time;     // "HH:MM"
  std::string command;  // as the scheduler will run it
};

// The system's scheduler, for the jobs of this program alone. Every call raises SystemError
// with the scheduler's own words.
class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Registers the job, in place of an earlier one of the same name, and reads it back: a job the
  // scheduler did not keep with this time and this command is removed again and raises
  // SystemError saying what it kept. Returns where the job is kept.
  virtual std::string Register(const DailyJob& job) = 0;
  // False when no job has that name.
  virtual bool Remove(const std::string& name) = 0;
  virtual std::vector<ScheduledEntry> List() = 0;
};

}  // namespace platform
