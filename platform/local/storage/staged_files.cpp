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

// Removes a temporary unless a live operation still holds it; false when it is still there.
bool RemoveUnheld(const std::filesystem::path& temporary) {
  if (!IsStagedName(temporary) || !IsPlainFile(temporary)) return true;
  try {
    FileHandle file(temporary, FileHandle::Open::kReadWrite);
    std::error_code error;
    return file.TryLockExclusive() && std::filesystem::remove(temporary, error);
  } catch (const FileFailure& failure) {
    return failure.What() == FileFailure::Kind::kNotFound;
  }
}

// The lists in the staging folder whose operations ended without removing them, each held.
std::vector<FileHandle> AbandonedLists(const std::filesystem::path& instance) {
  std::vector<FileHandle> lists;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(StagingFolder(instance), error)) {
    if (!IsStagedName(entry.path()) || !IsPlainFile(entry.path())) continue;
    try {
      FileHandle list(entry.path(), FileHandle::Open::kReadWrite);
      // One its owner removed meanwhile is finished, not abandoned.
      if (list.TryLockExclusive() && list.IsStill(entry.path())) lists.push_back(std::move(list));
    } catch (const FileFailure&) {
      // Removed by its owner or another client meanwhile.
    }
  }
  return lists;
}

// The temporaries a list names: one per line; a line cut short by a crash names none.
std::vector<std::filesystem::path> ListedTemporaries(const FileHandle& list) {
  std::string text(static_cast<std::size_t>(list.Size()), '\0');
  text.resize(list.ReadAt(0, text.data(), text.size()));
  std::vector<std::filesystem::path> temporaries;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    temporaries.push_back(platform::os::Utf8Path(text.substr(start, end - start)));
  }
  return temporaries;
}

// The caller holds a write transaction and has applied the committed steps, so whatever an
// abandoned list still names was never committed. A list stays until all it names is gone, so
// that a temporary that could not be removed now is removed at a later open.
void RemoveAbandoned(const std::filesystem::path& instance) {
  const FileHandle lock = CreationLock(instance, true);
  for (const FileHandle& list : AbandonedLists(instance)) {
    bool allGone = true;
    for (const auto& temporary : ListedTemporaries(list)) allGone &= RemoveUnheld(temporary);
    std::error_code ignored;
    if (allGone) std::filesystem::remove(list.Path(), ignored);
  }
}

// Earlier versions kept no lists: the temporaries they left are found in the data folder.
void RemoveAbandonedInFolder(const std::filesystem::path& instance,
                             const std::filesystem::path& dataFolder) {
  const FileHandle lock = CreationLock(instance, true);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder, error)) {
    RemoveUnheld(entry.path());
  }
}

// The catalogue's user_version: 0 for an instance whose data folder was never searched since
// lists were kept.
constexpr std::int64_t kListedLayout = 1;

std::int64_t Layout(Catalogue& catalogue) {
  auto query = catalogue.Sql().Prepare("PRAGMA user_version");
  query.Step();
  return query.Integer(0);
}

bool NeedsRecovery(Catalogue& catalogue, const std::filesystem::path& instance) {
  SqliteTransaction look(catalogue.Sql(), SqliteTransaction::Kind::kRead);
  return Layout(catalogue) < kListedLayout || !catalogue.PendingSteps().empty() ||
         !AbandonedLists(instance).empty();
}

}  // namespace

StagedFiles::StagedFiles(std::filesystem::path instance) : instance_(std::move(instance)) {}

StagedFiles::~StagedFiles() {
  std::error_code error;
  bool allGone = true;
  if (!committed_) {
    for (const auto& staged : staged_) {
      if (staged->file.IsStill(staged->file.Path())) {
        allGone &= std::filesystem::remove(staged->file.Path(), error);
      }
    }
  }
  // Committed temporaries are the catalogue's steps now. A temporary still there keeps the list,
  // which the next open finds abandoned and removes it by.
  if (list_ && (committed_ || allGone)) std::filesystem::remove(list_->Path(), error);
}

FileHandle& StagedFiles::List() {
  if (list_) return *list_;
  const std::filesystem::path folder = StagingFolder(instance_);
  std::filesystem::create_directories(folder);
  auto list =
      std::make_unique<FileHandle>(TemporaryFor(folder / "list"), FileHandle::Open::kCreateNew);
  list->LockExclusive();
  SyncFolder(folder);
  list_ = std::move(list);
  return *list_;
}

FileHandle& StagedFiles::Stage(const std::filesystem::path& target) {
  const FileHandle lock = CreationLock(instance_, false);
  const std::filesystem::path temporary = TemporaryFor(target);
  const std::string line = platform::os::Utf8String(temporary) + "\n";
  FileHandle& list = List();
  list.WriteAt(listSize_, line.data(), line.size());
  list.Sync();
  listSize_ += line.size();
  StopPoint("stage-listed");
  FileHandle file(temporary, FileHandle::Open::kCreateNew);
  file.LockExclusive();
  file.WriteBehind();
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

std::filesystem::path StagingFolder(const std::filesystem::path& instance) {
  return instance / "staging";
}

void RecoverFiles(Catalogue& catalogue, const std::filesystem::path& instance,
                  const std::filesystem::path& dataFolder) {
  if (!NeedsRecovery(catalogue, instance)) return;
  SqliteTransaction transaction(catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  ApplyPendingSteps(catalogue);
  RemoveAbandoned(instance);
  if (Layout(catalogue) < kListedLayout) {
    RemoveAbandonedInFolder(instance, dataFolder);
    catalogue.Sql().Execute("PRAGMA user_version = " + std::to_string(kListedLayout));
  }
  transaction.Commit();
}

bool IsStagedName(const std::filesystem::path& file) {
  return platform::os::Utf8String(file.filename()).starts_with(kStagedPrefix);
}

}  // namespace platform::local
