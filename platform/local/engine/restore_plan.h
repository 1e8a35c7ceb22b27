// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/local/engine/sql_statement.h"
#include "platform/local/engine/statement_context.h"
#include "platform/local/storage/backup_file.h"
#include "platform/local/storage/staged_files.h"

namespace platform::local {

// A file of the backup set with the local path it is restored to.
struct RestoreTarget {
  std::size_t index;
  std::string shownPath;
  std::filesystem::path path;
};

struct RestorePlan {
  std::vector<RestoreTarget> targets;  // in the set's order
};

// Where each file goes, by the rules that need neither the catalogue nor the disk: the moves
// name files of the set, which holds one data file and one log file, each going to a path of
// its own. Raises ServerError (3234, 3241, 3156, 3176).
RestorePlan PlanTargets(const StatementContext& context, const BackupSet& set,
                        const std::vector<FileMove>& moves, const std::string& backupPath);
// Each target is directly in the data folder, where nothing but a plain file has its name.
// Raises ServerError 3156.
void CheckTargetFolders(const StatementContext& context, const BackupSet& set,
                        const RestorePlan& plan);

// Where each file goes, checked against the catalogue and the disk. A target must be a file
// directly in the data folder, claimed once; an existing file there is overwritten only when it
// belongs to the database being replaced. Raises ServerError (3154, 3156, 3142, 3176, 3234,
// 3241, 1834).
RestorePlan PlanRestore(const StatementContext& context, const BackupSet& set,
                        const RestoreStatement& statement);

// Copies the set's files into staged temporaries and syncs them. Raises ServerError (1105,
// 3156, 3189, 3241).
void WriteTargets(const BackupReader& reader, const RestoreStatement& statement,
                  const RestorePlan& plan, StagedFiles& staged, const ReadProgress& progress);

// Checks the plan again and, in one transaction, replaces the database's records and records
// the renames and the removal of the old files that no target reuses.
void CommitRestore(const StatementContext& context, const BackupSet& set,
                   const RestoreStatement& statement, const RestorePlan& plan, StagedFiles& staged);

}  // namespace platform::local
