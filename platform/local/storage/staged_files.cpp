// SPDX-License-Identifier: MIT
#include "platform/local/storage/staged_files.h"

#include <random>
#include <set>
#include <system_error>

#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/stop_point.h"
#include "platform/os/utf8_path.h"

namespace platform::local {

namespace {

// Held shared while a temporary is created and locked, and exclusive while abandoned ones are
// removed, so that no temporary is taken for abandoned in the instant before its lock.
FileHandle CreationLock(const std::filesystem::path& instance, bool exclusive) {
  std::filesystem::create_directories(instance / "locks");
  FileHandle lock(instance / "locks" / "staging.lock", FileHandle::Open::kReadWriteCreate);
  if (exclusive) {
    lock.LockExclusive();
  } else {
    lock.LockShared();
  }
  return lock;
}

std::filesystem::path TemporaryFor(const std::filesystem::path& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return target.parent_path() /
         platform::os::Utf8Path(std::string(kStagedPrefix) + std::to_string(random()) + "-" +
                                platform::os::Utf8String(target.filename()));
}

// Runs the recorded steps in order; the caller holds a write transaction.
void ApplyPendingSteps(Catalogue& catalogue) {
  const std::vector<PendingStep> steps = catalogue.PendingSteps();
  if (steps.empty()) return;
  std::set<std::filesystem::path> folders;
  for (const PendingStep& step : steps) {
    const std::filesystem::path target = platform::os::Utf8Path(step.target);
    folders.insert(target.parent_path());
    std::error_code ignored;
    if (!step.temporary) {
      std::filesystem::remove(target, ignored);
    } else if (std::filesystem::exists(platform::os::Utf8Path(*step.temporary))) {
      ReplaceFile(platform::os::Utf8Path(*step.temporary), target);
      StopPoint("step-renamed");
    }
  }
  for (const auto& folder : folders) SyncFolder(folder);
  StopPoint("steps-applied");
  catalogue.ClearPendingSteps();
}

void RemoveAbandoned(const std::filesystem::path& instance,
                     const std::filesystem::path& dataFolder) {
  const FileHandle lock = CreationLock(instance, true);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder, error)) {
    if (!IsStagedName(entry.path()) || !IsPlainFile(entry.path())) continue;
    try {
      FileHandle file(entry.path(), FileHandle::Open::kReadWrite);
      if (file.TryLockExclusive()) std::filesystem::remove(entry.path(), error);
    } catch (const FileFailure&) {
      // Gone already, or another client's to deal with.
    }
  }
}

bool HasAbandoned(const std::filesystem::path& dataFolder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder, error)) {
    if (IsStagedName(entry.path())) return true;
  }
  return false;
}

}  // namespace

StagedFiles::StagedFiles(std::filesystem::path instance) : instance_(std::move(instance)) {}

StagedFiles::~StagedFiles() {
  if (committed_) return;
  std::error_code ignored;
  for (const auto& staged : staged_) {
    if (staged->file.IsStill(staged->file.Path())) {
      std::filesystem::remove(staged->file.Path(), ignored);
    }
  }
}

FileHandle& StagedFiles::Stage(const std::filesystem::path& target) {
  const FileHandle lock = CreationLock(instance_, false);
  FileHandle file(TemporaryFor(target), FileHandle::Open::kCreateNew);
  file.LockExclusive();
  staged_.push_back(std::make_unique<Staged>(Staged{target, std::move(file)}));
  return staged_.back()->file;
}

void StagedFiles::Sync() {
  std::set<std::filesystem::path> folders;
  for (const auto& staged : staged_) {
    staged->file.Sync();
    folders.insert(staged->file.Path().parent_path());
  }
  for (const auto& folder : folders) SyncFolder(folder);
}

void StagedFiles::Record(Catalogue& catalogue, const std::vector<std::filesystem::path>& retired) {
  ApplyPendingSteps(catalogue);
  for (const auto& staged : staged_) {
    const std::filesystem::path& temporary = staged->file.Path();
    if (!staged->file.IsStill(temporary)) {
      throw FileFailure(FileFailure::Kind::kNotFound, 2, "staged file removed", temporary);
    }
    catalogue.AddPendingStep(
        {platform::os::Utf8String(temporary), platform::os::Utf8String(staged->target)});
  }
  for (const auto& file : retired)
    catalogue.AddPendingStep({std::nullopt, platform::os::Utf8String(file)});
}

void StagedFiles::Committed() {
  committed_ = true;
}

void FinishPendingFiles(Catalogue& catalogue) {
  SqliteTransaction transaction(catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  ApplyPendingSteps(catalogue);
  transaction.Commit();
}

void RecoverFiles(Catalogue& catalogue, const std::filesystem::path& instance,
                  const std::filesystem::path& dataFolder) {
  {
    SqliteTransaction look(catalogue.Sql(), SqliteTransaction::Kind::kRead);
    if (catalogue.PendingSteps().empty() && !HasAbandoned(dataFolder)) return;
  }
  SqliteTransaction transaction(catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  ApplyPendingSteps(catalogue);
  RemoveAbandoned(instance, dataFolder);
  transaction.Commit();
}

bool IsStagedName(const std::filesystem::path& file) {
  return platform::os::Utf8String(file.filename()).starts_with(kStagedPrefix);
}

}  // namespace platform::local
