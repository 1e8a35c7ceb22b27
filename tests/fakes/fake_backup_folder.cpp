// SPDX-License-Identifier: MIT
#include "fake_backup_folder.h"

namespace fakes {

// Serves a backup folder and a job scheduler from in-memory maps. Listing, deleting and holding
// all work on `files`, a reference to the FakeSystem's own map, so a change on either side shows
// on the other. What was removed and how long each Hold may wait is recorded for tests to read.
std::vector<std::string> FakeBackupFolder::FileNames(const std::string& folder) {
  std::vector<std::string> names;
  const std::string prefix =
      folder.ends_with(common::kPathSeparator) ? folder : folder + common::kPathSeparator;
  for (const auto& [path, contents] : files) {
    // With "/" as separator and prefix "/b/", "/b/x.bak" gives "x.bak", while "/b/old/y.bak" is
    // skipped for its further separator.
    if (path.starts_with(prefix) &&
        path.find(common::kPathSeparator, prefix.size()) == std::string::npos) {
      names.push_back(path.substr(prefix.size()));
    }
  }
  return names;
}

void FakeBackupFolder::Remove(const std::string& path) {
  // Thrown before the erase, so the file stays and `removed` doesn't list it.
  if (undeletable.count(path) > 0) throw platform::SystemError("Permission denied: " + path);
  files.erase(path);
  removed.push_back(path);
}

namespace {

class FakeHeldFile final : public platform::HeldFile {
 public:
  explicit FakeHeldFile(std::string& text) : text_(text) {}
  std::string Text() override { return text_; }
  void Append(const std::string& line) override { text_ += line + "\n"; }

 private:
  std::string& text_;
};

}  // namespace

std::unique_ptr<platform::HeldFile> FakeBackupFolder::Hold(const std::string& path,
                                                           std::int64_t waitMilliseconds) {
  waits.push_back(waitMilliseconds);
  if (heldElsewhere.count(path) > 0) return nullptr;
  // A path not yet in `files` gets an empty entry here, and appends go straight into the map, so
  // the entry must outlive the held file.
  return std::make_unique<FakeHeldFile>(files[path]);
}

std::vector<platform::ScheduledEntry> FakeScheduler::List() {
  std::vector<platform::ScheduledEntry> entries;
  for (const auto& [name, job] : jobs) {
    std::string command;
    for (const std::string& word : job.command) command += (command.empty() ? "" : " ") + word;
    entries.push_back({name, platform::TimeText(job), command});
  }
  return entries;
}

}  // namespace fakes
