// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/local/storage/file_handle.h"

namespace platform::local {

class Catalogue;

// How the storage keeps its promises: one commit point, the catalogue's transaction.
//
// 1. An operation writes every new file under a temporary name beside its target (named
//    kStagedPrefix...), holding a lock on it, and syncs it and the folder. Before a temporary
//    exists its name is written, durably, to the operation's list in the staging folder
//    (StagingFolder), which the operation holds locked while it runs.
// 2. In one catalogue transaction it checks the temporaries are still its own, changes the
//    records and writes the steps still to do into pending_files: each temporary to rename over
//    its target, each old file to retire. The commit is the moment the change happens.
// 3. It then carries the steps out and clears them, in a later transaction.
// Whoever opens the catalogue first finishes the steps a crash left, and removes the
// temporaries of lists nobody holds (the work of an operation that never committed); a list
// stays until every temporary it names is gone, so that one not removable yet is not lost. So
// an open reads the steps and the staging folder, which holds only the lists of operations under
// way or killed, and never the data folder: its cost does not grow with the databases.
// So a database is always either its old files or its new ones, and the records name them.
// Long work (copying bytes) holds only the database's own lock (database_lock.h); the catalogue
// is locked only for the short transactions of steps 2 and 3.
// A backup file is the other thing that outlives an operation; backup_file.h says how it is
// kept whole.
constexpr const char* kStagedPrefix = ".utilbd-staged-";

// The new files of one operation, removed again unless the operation commits.
class StagedFiles {
 public:
  // The instance holds the lock that orders creating temporaries and removing abandoned ones.
  explicit StagedFiles(std::filesystem::path instance);
  ~StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // A new, empty, locked file that will become target; raises FileFailure.
  FileHandle& Stage(const std::filesystem::path& target);
  // Syncs every staged file and its folder.
  void Sync();
  // Inside the caller's write transaction: checks every staged file is still in place and
  // records the renames, then the removal of each retired file. The caller then commits and
  // calls Committed(), and FinishPendingFiles once the transaction is over.
  void Record(Catalogue& catalogue, const std::vector<std::filesystem::path>& retired);
  void Committed();

 private:
  struct Staged {
    std::filesystem::path target;
    FileHandle file;
  };
  FileHandle& List();

  std::filesystem::path instance_;
  std::unique_ptr<FileHandle> list_;
  std::uint64_t listSize_ = 0;
  std::vector<std::unique_ptr<Staged>> staged_;
  bool committed_ = false;
};

// Carries out and clears the committed steps, in a transaction of its own.
void FinishPendingFiles(Catalogue& catalogue);

// Where operations under way list their temporaries: instance/"staging".
std::filesystem::path StagingFolder(const std::filesystem::path& instance);

// At open: finishes committed steps and removes the temporaries of abandoned lists. An instance
// of the earlier layout, which kept no lists, has its data folder searched once instead.
void RecoverFiles(Catalogue& catalogue, const std::filesystem::path& instance,
                  const std::filesystem::path& dataFolder);

// True for a name the storage uses for its temporaries.
bool IsStagedName(const std::filesystem::path& file);

}  // namespace platform::local
