// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/path.h"
#include "platform/unattended.h"

namespace fakes {

// A backup folder in memory: files by path with their contents. Folders are named as they are
// given, taken as absolute already.
class FakeBackupFolder final : public platform::BackupFolder {
 public:
  std::string AbsolutePath(const std::string& folder) override { return folder; }
  std::vector<std::string> FileNames(const std::string& folder) override;
  bool Exists(const std::string& path) override {
    return files.count(path) > 0 || folders.count(path) > 0;
  }
  std::uint64_t FileSize(const std::string& path) override { return files.at(path).size(); }
  void RenameNoReplace(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;

  static std::string In(const std::string& folder, const std::string& name) {
    return folder + common::kPathSeparator + name;
  }

  std::set<std::string> folders;
  std::map<std::string, std::string> files;
  std::vector<std::string> removed;
  std::set<std::string> undeletable;
  bool renameFails = false;
};

// A clock that stands still unless moved.
class FakeClock final : public platform::Clock {
 public:
  platform::LocalDateTime Now() override { return now; }
  std::int64_t Milliseconds() override {
    milliseconds += step;
    return milliseconds;
  }

  platform::LocalDateTime now{2026, 12, 21, 2, 30, 0};
  std::int64_t milliseconds = 0;
  std::int64_t step = 1250;  // each reading a little later
};

class FakeRunLog final : public platform::RunLog {
 public:
  void Append(const std::string& line) override {
    if (fails) throw platform::SystemError("disco cheio");
    lines.push_back(line);
  }
  std::string Path() override { return "/home/ana/.local/share/utilbd/utilbd-backup.log"; }

  std::vector<std::string> lines;
  bool fails = false;
};

// Keeps the jobs it is given.
class FakeScheduler final : public platform::Scheduler {
 public:
  std::string Register(const platform::DailyJob& job) override {
    jobs[job.name] = job;
    return "agendador de teste";
  }
  bool Remove(const std::string& name) override { return jobs.erase(name) > 0; }
  std::vector<platform::ScheduledEntry> List() override;

  std::map<std::string, platform::DailyJob> jobs;
};

}  // namespace fakes
