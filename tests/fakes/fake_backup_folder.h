// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/path.h"
#include "fake_system.h"
#include "platform/unattended.h"

namespace fakes {

// A backup folder in memory: the system's files by path with their contents, which the system
// renames. Folders are named as they are given, taken as absolute already.
class FakeBackupFolder final : public platform::BackupFolder {
 public:
  explicit FakeBackupFolder(FakeSystem& system) : files(system.files) {}

  std::string AbsolutePath(const std::string& folder) override { return folder; }
  std::vector<std::string> FileNames(const std::string& folder) override;
  bool Exists(const std::string& path) override {
    return files.count(path) > 0 || folders.count(path) > 0;
  }
  std::uint64_t FileSize(const std::string& path) override { return files.at(path).size(); }
  void Remove(const std::string& path) override;
  // The file's contents are the held file's text; a path in `heldElsewhere` is held by another
  // run for as long as the test says.
  std::unique_ptr<platform::HeldFile> Hold(const std::string& path,
                                           std::int64_t waitMilliseconds) override;

  static std::string In(const std::string& folder, const std::string& name) {
    return folder + common::kPathSeparator + name;
  }

  std::set<std::string> folders;
  std::map<std::string, std::string>& files;
  std::vector<std::string> removed;
  std::set<std::string> undeletable;
  std::set<std::string> heldElsewhere;
  std::vector<std::int64_t> waits;  // what each Hold was told to wait
};

// A clock each reading of which is a little later.
class FakeClock final : public platform::Clock {
 public:
  std::int64_t Milliseconds() override {
    milliseconds += step;
    return milliseconds;
  }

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

  std::vector<std::string> Lines() override { return lines; }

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
