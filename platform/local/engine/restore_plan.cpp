// SPDX-License-Identifier: MIT
#include "platform/local/engine/restore_plan.h"

#include <optional>

#include "common/text.h"
#include "platform/local/storage/file_names.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "platform/os/utf8_path.h"

namespace platform::local {

namespace {

void CheckMovesNameFiles(const BackupSet& set, const std::vector<FileMove>& moves) {
  // Without moves there is nothing to check, and each file keeps the path recorded in the set.
  for (const FileMove& move : moves) {
    bool known = false;
    for (const BackupFileEntry& file : set.files) {
      known = known || common::EqualsIgnoringAsciiCase(file.logicalName, move.logicalName);
    }
    if (!known) throw errors::LogicalFileNotInBackup(move.logicalName, set.database);
  }
}

bool HasType(const BackupSet& set, const std::string& type) {
  for (const BackupFileEntry& file : set.files) {
    if (file.type == type) return true;
  }
  return false;
}

void CheckClaimedOnce(const BackupSet& set, const RestorePlan& plan) {
  for (std::size_t i = 0; i < plan.targets.size(); ++i) {
    for (std::size_t j = i + 1; j < plan.targets.size(); ++j) {
      if (SameFileName(plan.targets[i].path, plan.targets[j].path)) {
        throw errors::FileClaimedTwice(plan.targets[j].shownPath, set.files[i].logicalName,
                                       set.files[j].logicalName);
      }
    }
  }
}

bool SamePath(const std::string& recorded, const std::filesystem::path& target) {
  return SameFileName(platform::os::Utf8Path(recorded).lexically_normal(), target);
}

bool BelongsTo(const std::optional<DatabaseRecord>& database, const std::filesystem::path& target) {
  // With no database the answer is false, so callers may pass the result of a failed lookup.
  return database && (SamePath(database->dataPath, target) || SamePath(database->logPath, target));
}

void CheckNotInUse(const StatementContext& context, const RestorePlan& plan,
                   const std::optional<DatabaseRecord>& replaced) {
  for (const DatabaseRecord& other : context.catalogue.Databases()) {
    // The replaced database is skipped because its own files may be reused. Both names come from
    // the catalogue, so an exact comparison is enough.
    if (replaced && other.name == replaced->name) continue;
    for (const RestoreTarget& target : plan.targets) {
      if (BelongsTo(other, target.path)) throw errors::FileInUse(target.shownPath, other.name);
    }
  }
}

bool Exists(const std::filesystem::path& file) {
  // Does not follow links, so a dangling link counts as something already in the way.
  return std::filesystem::exists(std::filesystem::symlink_status(file));
}

// A file directly in the data folder, and nothing but a plain file under its name.
void CheckFolder(const StatementContext& context, const BackupSet& set,
                 const RestoreTarget& target) {
  const bool inDataFolder =
      SameFileName(target.path.parent_path(), DataFolder(context.instance).lexically_normal()) &&
      !IsStagedName(target.path);
  if (!inDataFolder || (Exists(target.path) && !IsPlainFile(target.path))) {
    throw errors::CannotRestoreFile(set.files[target.index].logicalName, target.shownPath);
  }
}

// The database keeps one data file and one log file: any other file has nowhere to go.
void CheckOneFileOfEachType(const BackupSet& set, const RestorePlan& plan) {
  bool data = false;
  bool log = false;
  for (const RestoreTarget& target : plan.targets) {
    const std::string& type = set.files[target.index].type;
    // The reference selects which flag to test and set. An unknown type falls to the log flag, but
    // the throw below comes before that flag is changed. For the types D, L, D, the third file is
    // refused because data is already true.
    bool& seen = type == "D" ? data : log;
    if ((type != "D" && type != "L") || seen) {
      throw errors::CannotRestoreFile(set.files[target.index].logicalName, target.shownPath);
    }
    seen = true;
  }
}

void CheckPlace(const StatementContext& context, const BackupSet& set,
                const RestoreStatement& statement, const RestoreTarget& target,
                const std::optional<DatabaseRecord>& replaced) {
  const std::string& logicalName = set.files[target.index].logicalName;
  CheckFolder(context, set, target);
  if (!Exists(target.path)) return;
  // A file of the database being replaced may be overwritten even without REPLACE.
  if (IsPlainFile(target.path) && BelongsTo(replaced, target.path)) return;
  if (IsPlainFile(target.path) && !statement.replace) {
    throw errors::WouldOverwriteFile(target.shownPath);
  }
  // REPLACE does not extend to a file that belongs to no replaced database: it is refused here
  // too, only with another error.
  throw errors::CannotRestoreFile(logicalName, target.shownPath);
}

// The database the restore replaces, once every target is known to be free for it.
std::optional<DatabaseRecord> CheckTargets(const StatementContext& context, const BackupSet& set,
                                           const RestoreStatement& statement,
                                           const RestorePlan& plan) {
  auto replaced = context.catalogue.FindDatabase(statement.database);
  // REPLACE is needed only when the names differ: a backup of Sales goes over "sales" without it,
  // but over Test only with it.
  if (replaced && !statement.replace &&
      !common::EqualsIgnoringAsciiCase(replaced->name, set.database)) {
    throw errors::OtherDatabaseInBackup(replaced->name);
  }
  CheckNotInUse(context, plan, replaced);
  for (const RestoreTarget& target : plan.targets) {
    CheckPlace(context, set, statement, target, replaced);
  }
  return replaced;
}

const RestoreTarget& TargetOfType(const BackupSet& set, const RestorePlan& plan,
                                  const std::string& type) {
  for (const RestoreTarget& target : plan.targets) {
    if (set.files[target.index].type == type) return target;
  }
  // PlanTargets has already refused sets that lack either type, so this is reached only with a
  // plan made some other way.
  throw std::logic_error("a planned restore has a data and a log file");
}

}  // namespace

RestorePlan PlanTargets(const StatementContext& context, const BackupSet& set,
                        const std::vector<FileMove>& moves, const std::string& backupPath) {
  CheckMovesNameFiles(set, moves);
  // A set without both kinds of file is reported as no backup at all, before any path is resolved.
  if (!HasType(set, "D") || !HasType(set, "L")) throw errors::NotABackup(backupPath);
  RestorePlan plan;
  for (std::size_t index = 0; index < set.files.size(); ++index) {
    std::string shown = set.files[index].physicalName;
    for (const FileMove& move : moves) {
      if (common::EqualsIgnoringAsciiCase(set.files[index].logicalName, move.logicalName)) {
        // The loop does not stop at a match, so when two moves name the same file the last one
        // wins.
        shown = move.target;
      }
    }
    // The index leads back to the file's entry in the set. The shown path is kept beside the
    // resolved one for error messages.
    plan.targets.push_back({index, shown, ResolveServerPath(context.instance, shown)});
  }
  CheckOneFileOfEachType(set, plan);
  CheckClaimedOnce(set, plan);
  return plan;
}

void CheckTargetFolders(const StatementContext& context, const BackupSet& set,
                        const RestorePlan& plan) {
  for (const RestoreTarget& target : plan.targets) CheckFolder(context, set, target);
}

RestorePlan PlanRestore(const StatementContext& context, const BackupSet& set,
                        const RestoreStatement& statement) {
  RestorePlan plan = PlanTargets(context, set, statement.moves, statement.backupPath);
  // One read transaction gives all the checks the same view of the catalogue. It ends on return,
  // so the plan is only provisional and CommitRestore repeats the checks.
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kRead);
  CheckTargets(context, set, statement, plan);
  return plan;
}

void WriteTargets(const BackupReader& reader, const RestoreStatement& statement,
                  const RestorePlan& plan, StagedFiles& staged, const ReadProgress& progress) {
  for (const RestoreTarget& target : plan.targets) {
    try {
      // The index is used in the reader's own set, so the plan must have been made from that same
      // set.
      reader.CopyFile(target.index, staged.Stage(target.path), progress);
    } catch (const FileFailure& failure) {
      if (failure.What() == FileFailure::Kind::kDiskFull)
        throw errors::DiskFull(statement.database);
      throw errors::CannotRestoreFile(reader.Set().files[target.index].logicalName,
                                      target.shownPath);
    }
  }
  try {
    // Must succeed before CommitRestore runs, so that the catalogue does not come to name files
    // whose contents were never synced.
    staged.Sync();
  } catch (const FileFailure& failure) {
    if (failure.What() == FileFailure::Kind::kDiskFull) throw errors::DiskFull(statement.database);
    throw errors::OperatingSystemError(failure);
  }
}

void CommitRestore(const StatementContext& context, const BackupSet& set,
                   const RestoreStatement& statement, const RestorePlan& plan,
                   StagedFiles& staged) {
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  // The catalogue and the folder may have changed while the files were being copied. Repeating the
  // checks inside the write transaction ties their answer to the changes below.
  const auto replaced = CheckTargets(context, set, statement, plan);
  std::vector<std::filesystem::path> retired;
  if (replaced) {
    for (const std::string& old : {replaced->dataPath, replaced->logPath}) {
      bool reused = false;
      for (const RestoreTarget& target : plan.targets)
        reused = reused || SamePath(old, target.path);
      // A reused path must not be retired, or the removal would hit the restored file. If the old
      // files are a.mdf and a.ldf and the targets a.mdf and b.ldf, only a.ldf is retired.
      if (!reused) retired.push_back(platform::os::Utf8Path(old));
    }
  }
  staged.Record(context.catalogue, retired);
  // Deleted first because the new record is inserted under the same name.
  if (replaced) context.catalogue.DeleteDatabase(replaced->name);
  // A replaced database keeps its stored spelling, and the insert below also carries over its
  // system flag.
  const std::string name = replaced ? replaced->name : statement.database;
  const RestoreTarget& data = TargetOfType(set, plan, "D");
  const RestoreTarget& log = TargetOfType(set, plan, "L");
  context.catalogue.InsertDatabase(
      {name, replaced && replaced->system, set.files[data.index].logicalName,
       platform::os::Utf8String(data.path), set.files[log.index].logicalName,
       platform::os::Utf8String(log.path)});
  // Users and role members come from the backup set and are entered under the final name, once the
  // database's own record is in place.
  for (const UserRecord& user : set.users) context.catalogue.InsertUser(name, user);
  for (const RoleMemberRecord& member : set.roleMembers) {
    context.catalogue.AddRoleMember(name, member);
  }
  transaction.Commit();
  // Reached only when the commit succeeded; a throw at any earlier step skips it.
  staged.Committed();
}

}  // namespace platform::local
