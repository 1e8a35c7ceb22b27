#include "platform/local/engine/backup_statements.h"

#include "common/text.h"
#include "platform/local/storage/backup_file.h"
#include "platform/local/storage/database_files.h"
#include "platform/local/storage/instance.h"
#include "platform/local/engine/server_error.h"

namespace platform::local {

namespace {

constexpr std::int64_t kUnlimitedSize = 35184372080640;
constexpr std::int64_t kPageSize = 8192;

std::int64_t Pages(std::int64_t bytes) {
  return std::max<std::int64_t>(1, (bytes + kPageSize - 1) / kPageSize);
}

std::string Value(const std::optional<std::string>& argument) {
  return argument.value_or("");
}

BackupFileEntry EntryOf(const std::string& logicalName, const std::string& path, bool data) {
  BackupFileEntry entry{logicalName,
                        path,
                        data ? "D" : "L",
                        data ? std::optional<std::string>("PRIMARY") : std::nullopt,
                        0,
                        kUnlimitedSize,
                        ReadFileBytes(path)};
  entry.size = static_cast<std::int64_t>(entry.content.size());
  return entry;
}

BackupSet TakeBackupSet(const StatementContext& context, const std::string& name) {
  const auto database = context.catalogue.FindDatabase(name);
  if (!database) throw errors::NoSuchDatabase(name);
  BackupSet set{database->name,
                {},
                context.catalogue.Users(database->name),
                context.catalogue.RoleMembers(database->name)};
  set.files = {EntryOf(database->dataLogicalName, database->dataPath, true),
               EntryOf(database->logLogicalName, database->logPath, false)};
  return set;
}

void ReportPages(const StatementContext& context, const BackupSet& set, int position,
                 const std::string& operation) {
  std::int64_t total = 0;
  for (const BackupFileEntry& file : set.files) {
    total += Pages(file.size);
    context.reply.messages.push_back(
        "Processed " + std::to_string(Pages(file.size)) + " pages for database '" + set.database +
        "', file '" + file.logicalName + "' on file " + std::to_string(position) + ".");
  }
  context.reply.messages.push_back(operation + " successfully processed " + std::to_string(total) +
                                   " pages in 0.001 seconds (0.001 MB/sec).");
}

// A file of the backup with the local path it is restored to.
struct RestoreTarget {
  const BackupFileEntry* file;
  std::string shownPath;
  std::filesystem::path path;
  std::filesystem::path temporary;
};

std::vector<RestoreTarget> PlanTargets(const StatementContext& context, const BackupSet& set,
                                       const RestoreStatement& statement) {
  for (const FileMove& move : statement.moves) {
    bool known = false;
    for (const BackupFileEntry& file : set.files) {
      known = known || common::EqualsIgnoringAsciiCase(file.logicalName, move.logicalName);
    }
    if (!known) throw errors::LogicalFileNotInBackup(move.logicalName, set.database);
  }
  std::vector<RestoreTarget> targets;
  for (const BackupFileEntry& file : set.files) {
    std::string shown = file.physicalName;
    for (const FileMove& move : statement.moves) {
      if (common::EqualsIgnoringAsciiCase(file.logicalName, move.logicalName)) shown = move.target;
    }
    const std::filesystem::path path = ResolveServerPath(context.instance, shown);
    targets.push_back({&file, shown, path, path.string() + ".restoring"});
  }
  return targets;
}

const RestoreTarget& TargetOfType(const std::vector<RestoreTarget>& targets,
                                  const std::string& type, const std::string& backupPath) {
  for (const RestoreTarget& target : targets) {
    if (target.file->type == type) return target;
  }
  throw errors::NotABackup(backupPath);
}

void CheckTargetsFree(const StatementContext& context, const std::vector<RestoreTarget>& targets,
                      const std::optional<DatabaseRecord>& replaced) {
  for (const DatabaseRecord& other : context.catalogue.Databases()) {
    if (replaced && other.name == replaced->name) continue;
    for (const RestoreTarget& target : targets) {
      for (const std::string& used : {other.dataPath, other.logPath}) {
        if (std::filesystem::path(used).lexically_normal() == target.path) {
          throw errors::FileInUse(target.shownPath, other.name);
        }
      }
    }
  }
}

void RemoveTemporaries(const std::vector<RestoreTarget>& targets) {
  std::error_code ignored;
  for (const RestoreTarget& target : targets) std::filesystem::remove(target.temporary, ignored);
}

// Every file is written beside its target first and renamed into place only when all are
// whole, so a restore that fails part-way leaves the earlier files as they were.
void WriteTargets(const std::vector<RestoreTarget>& targets) {
  for (const RestoreTarget& target : targets) {
    try {
      WriteFileBytes(target.temporary, target.file->content);
    } catch (const std::exception&) {
      RemoveTemporaries(targets);
      throw errors::CannotRestoreFile(target.file->logicalName, target.shownPath);
    }
  }
  for (const RestoreTarget& target : targets) {
    std::filesystem::rename(target.temporary, target.path);
  }
}

void RemoveFilesLeftBehind(const DatabaseRecord& replaced,
                           const std::vector<RestoreTarget>& targets) {
  std::error_code ignored;
  for (const std::string& old : {replaced.dataPath, replaced.logPath}) {
    bool reused = false;
    for (const RestoreTarget& target : targets) {
      reused = reused || std::filesystem::path(old).lexically_normal() == target.path;
    }
    if (!reused) std::filesystem::remove(old, ignored);
  }
}

void RecordRestoredDatabase(const StatementContext& context, const std::string& name,
                            const BackupSet& set, const std::vector<RestoreTarget>& targets,
                            const std::string& backupPath) {
  const RestoreTarget& data = TargetOfType(targets, "D", backupPath);
  const RestoreTarget& log = TargetOfType(targets, "L", backupPath);
  context.catalogue.InsertDatabase({name, false, data.file->logicalName, data.path.string(),
                                    log.file->logicalName, log.path.string()});
  for (const UserRecord& user : set.users) context.catalogue.InsertUser(name, user);
  for (const RoleMemberRecord& member : set.roleMembers) {
    context.catalogue.AddRoleMember(name, member);
  }
}

}  // namespace

void RunAddDumpDevice(const StatementContext& context, const ProcedureArguments& arguments) {
  const std::string type = Value(arguments[0]);
  if (!common::EqualsIgnoringAsciiCase(type, "disk")) throw errors::UnknownDeviceType(type);
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  const std::string name = Value(arguments[1]);
  if (context.catalogue.FindDevice(name)) throw errors::DeviceExists(name);
  context.catalogue.InsertDevice({name, "disk", Value(arguments[2])});
  transaction.Commit();
  context.reply.messages = {"'Disk' device added."};
}

void RunDropDevice(const StatementContext& context, const ProcedureArguments& arguments) {
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  const std::string name = Value(arguments[0]);
  if (!context.catalogue.FindDevice(name)) throw errors::NoSuchDevice(name);
  context.catalogue.DeleteDevice(name);
  transaction.Commit();
  context.reply.messages = {"Device dropped."};
}

void RunBackup(const StatementContext& context, const BackupStatement& statement) {
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kRead);
  const BackupSet set = TakeBackupSet(context, statement.database);
  const auto device = context.catalogue.FindDevice(statement.device);
  if (!device) throw errors::NoBackupDevice(statement.device);
  transaction.Commit();
  const int position = AppendBackupSet(ResolveServerPath(context.instance, device->physicalName),
                                       device->physicalName, set);
  ReportPages(context, set, position, "BACKUP DATABASE");
}

void RunFileList(const StatementContext& context, const FileListStatement& statement) {
  const BackupSet set = ReadFirstBackupSet(
      ResolveServerPath(context.instance, statement.backupPath), statement.backupPath);
  context.reply.hasRows = true;
  context.reply.rows.columns = {"LogicalName",   "PhysicalName", "Type",
                                "FileGroupName", "Size",         "MaxSize"};
  for (const BackupFileEntry& file : set.files) {
    context.reply.rows.rows.push_back({file.logicalName, file.physicalName, file.type,
                                       file.fileGroup, std::to_string(file.size),
                                       std::to_string(file.maxSize)});
  }
}

void RunRestore(const StatementContext& context, const RestoreStatement& statement) {
  const BackupSet set = ReadFirstBackupSet(
      ResolveServerPath(context.instance, statement.backupPath), statement.backupPath);
  const std::vector<RestoreTarget> targets = PlanTargets(context, set, statement);
  TargetOfType(targets, "D", statement.backupPath);
  TargetOfType(targets, "L", statement.backupPath);
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  const auto replaced = context.catalogue.FindDatabase(statement.database);
  if (replaced && !statement.replace &&
      !common::EqualsIgnoringAsciiCase(replaced->name, set.database)) {
    throw errors::OtherDatabaseInBackup(replaced->name);
  }
  CheckTargetsFree(context, targets, replaced);
  WriteTargets(targets);
  if (replaced) context.catalogue.DeleteDatabase(replaced->name);
  RecordRestoredDatabase(context, replaced ? replaced->name : statement.database, set, targets,
                         statement.backupPath);
  transaction.Commit();
  if (replaced) RemoveFilesLeftBehind(*replaced, targets);
  ReportPages(context, set, 1, "RESTORE DATABASE");
}

}  // namespace platform::local
