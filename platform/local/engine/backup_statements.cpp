// SPDX-License-Identifier: MIT
#include "platform/local/engine/backup_statements.h"

#include <chrono>

#include "common/text.h"
#include "platform/local/engine/backup_header.h"
#include "platform/local/engine/progress_report.h"
#include "platform/local/engine/restore_plan.h"
#include "platform/local/engine/server_facts.h"
#include "platform/local/storage/backup_file.h"
#include "platform/local/storage/database_lock.h"
#include "platform/local/storage/file_names.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/server_identity.h"
#include "platform/local/storage/staged_files.h"
#include "platform/local/storage/stop_point.h"
#include "platform/os/utf8_path.h"

namespace platform::local {

namespace {

// Recorded as the maximum size of data and log files alike; RunFileList shows it as MaxSize.
constexpr std::int64_t kUnlimitedSize = 35184372080640;
constexpr std::int64_t kPageSize = 8192;

// Rounds up and never goes below one page: 0 bytes and 8192 bytes both give 1, 8193 bytes give 2.
std::int64_t Pages(std::int64_t bytes) {
  return std::max<std::int64_t>(1, (bytes + kPageSize - 1) / kPageSize);
}

std::string Value(const std::optional<std::string>& argument) {
  return argument.value_or("");
}

// The size is read at this moment and kept in the set, where progress totals and page counts later
// take it from. This form of file_size throws when the file cannot be read, which ends the backup.
// A log file belongs to no file group, hence the nullopt.
BackupFileEntry EntryOf(const std::string& logicalName, const std::string& path, bool data) {
  return {logicalName,
          path,
          data ? "D" : "L",
          data ? std::optional<std::string>("PRIMARY") : std::nullopt,
          static_cast<std::int64_t>(std::filesystem::file_size(platform::os::Utf8Path(path))),
          kUnlimitedSize};
}

// Gathers what the set says about the database: its users, role members and files. RunBackup calls
// it inside a read transaction and under the database's lock, so the names, paths and sizes belong
// together. The data file comes first and the log second; RunBackup picks them by index.
BackupSet TakeBackupSet(const StatementContext& context, const DatabaseRecord& database) {
  BackupSet set;
  set.database = database.name;
  set.users = context.catalogue.Users(database.name);
  set.roleMembers = context.catalogue.RoleMembers(database.name);
  set.files = {EntryOf(database.dataLogicalName, database.dataPath, true),
               EntryOf(database.logLogicalName, database.logPath, false)};
  return set;
}

using Clock = std::chrono::steady_clock;

// "Processed ..." for each file the statement read or wrote, then the whole with the time it
// really took. A log backup reads only the log file.
void ReportPages(const StatementContext& context, const BackupSet& set, const std::string& database,
                 int position, const std::string& operation, Clock::time_point started) {
  std::int64_t total = 0;
  for (const BackupFileEntry& file : set.files) {
    if (operation == "BACKUP LOG" && file.type != "L") continue;
    // Each file is rounded up by itself, so two files of 100 bytes count as 2 pages in the total,
    // not 1.
    total += Pages(file.size);
    context.reply.Inform("Processed " + std::to_string(Pages(file.size)) + " pages for database '" +
                         database + "', file '" + file.logicalName + "' on file " +
                         std::to_string(position) + ".");
  }
  // The time runs from the start of the statement, so waiting for the database's lock counts too.
  context.reply.Inform(operation + " successfully processed " +
                       PagesAndRate(total, Clock::now() - started) + ".");
}

// The log flag wins over the differential one. ReportPages compares this text with "BACKUP LOG" to
// leave out the data file, so a change of wording here must be made there too.
std::string BackupOperation(const BackupStatement& statement) {
  if (statement.log) return "BACKUP LOG";
  return statement.differential ? "BACKUP DATABASE WITH DIFFERENTIAL" : "BACKUP DATABASE";
}

// Tests the flags in the same order as BackupOperation; the kind stored in the set and the
// operation reported would differ if only one of them changed.
BackupKind KindOf(const BackupStatement& statement) {
  if (statement.log) return BackupKind::kLog;
  return statement.differential ? BackupKind::kDifferential : BackupKind::kDatabase;
}

// The database as the catalogue names it once restored.
std::string RestoredName(const StatementContext& context, const std::string& name) {
  // Only the wording of a message depends on this, so a database that is not found falls back to
  // the name given instead of raising an error.
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kRead);
  const auto database = context.catalogue.FindDatabase(name);
  return database ? database->name : name;
}

// Wall clock time in whole seconds, for storing in the set. Durations use the steady clock
// instead, which does not jump when the system time is set.
std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// An empty database file or lock file would pass for blank media; a temporary would be removed.
bool IsServerFile(const StatementContext& context, const std::filesystem::path& file) {
  // Judges by name alone and opens nothing. The locks test covers files directly in that folder.
  if (IsStagedName(file) || file.parent_path() == context.instance / "locks") return true;
  for (const DatabaseRecord& database : context.catalogue.Databases()) {
    for (const std::string& used : {database.dataPath, database.logPath}) {
      // The catalogue's path is normalised before the comparison, so that "data/x/../a.mdf"
      // matches "data/a.mdf".
      if (SameFileName(platform::os::Utf8Path(used).lexically_normal(), file)) return true;
    }
  }
  return false;
}

// The total that progress is measured against, in bytes and over both files of the set.
std::uint64_t TotalSize(const BackupSet& set) {
  std::uint64_t total = 0;
  for (const BackupFileEntry& file : set.files) total += static_cast<std::uint64_t>(file.size);
  return total;
}

// The folder of a path as the statement named it, up to and with its last separator.
std::string ShownFolder(const std::string& path) {
  // "D:\data\a.mdf" gives "D:\data\". Either kind of slash ends a folder, and a path with neither
  // is returned whole.
  const std::size_t last = path.find_last_of("\\/");
  return last == std::string::npos ? path : path.substr(0, last + 1);
}

// The restored files are written beside the old ones before these go: all of them must fit.
void CheckFreeSpace(const StatementContext& context, const BackupSet& set,
                    const RestorePlan& plan) {
  std::error_code failed;
  const auto space = std::filesystem::space(DataFolder(context.instance), failed);
  if (failed) return;  // the writes themselves then tell
  const std::uint64_t needed = TotalSize(set);
  // A set that needs exactly the space available still passes. The message names the folder of the
  // first target, so the plan must hold at least one.
  if (needed > space.available) {
    throw errors::NotEnoughFreeSpace(ShownFolder(plan.targets.front().shownPath), needed,
                                     space.available);
  }
}

// Turns a device's logical name into the path it was added with. RunBackup calls it within its
// read transaction.
std::string DevicePath(const StatementContext& context, const std::string& name) {
  const auto device = context.catalogue.FindDevice(name);
  if (!device) throw errors::NoBackupDevice(name);
  return device->physicalName;
}

// What a backup must never write into, whatever path reaches it: the databases' files, the
// catalogue and the lock files.
std::vector<std::filesystem::path> InstanceFiles(const StatementContext& context) {
  std::vector<std::filesystem::path> files = {CatalogueFile(context.instance)};
  for (const DatabaseRecord& database : context.catalogue.Databases()) {
    files.push_back(platform::os::Utf8Path(database.dataPath));
    files.push_back(platform::os::Utf8Path(database.logPath));
  }
  // With an error code the iterator does not throw when the locks folder cannot be opened; the
  // loop then has nothing to go through and the list holds the other files.
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(context.instance / "locks", none)) {
    files.push_back(entry.path());
  }
  return files;
}

// Only these two names are refused here; model and msdb go on to an ordinary restore.
void RefuseSystemRestore(const std::string& name) {
  if (common::EqualsIgnoringAsciiCase(name, "master")) throw errors::MasterNeedsSingleUser();
  if (common::EqualsIgnoringAsciiCase(name, "tempdb")) throw errors::NotOnTempdb();
}

}  // namespace

void RunAddDumpDevice(const StatementContext& context, const ProcedureArguments& arguments) {
  const std::string type = Value(arguments[0]);
  if (!common::EqualsIgnoringAsciiCase(type, "disk")) throw errors::UnknownDeviceType(type);
  // The write transaction opens before the look-up, so that checking the name and inserting it are
  // one step. With the check outside it, two sessions could both find the name free.
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  const std::string name = Value(arguments[1]);
  if (context.catalogue.FindDevice(name)) throw errors::DeviceExists(name);
  context.catalogue.InsertDevice({name, "disk", Value(arguments[2])});
  transaction.Commit();
  // Set after the commit, so the reply claims success only for a device that was really stored.
  context.reply.messages = {"'Disk' device added."};
}

void RunDropDevice(const StatementContext& context, const ProcedureArguments& arguments) {
  // As when adding a device, the look-up and the change share one write transaction, and the
  // message follows the commit.
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  const std::string name = Value(arguments[0]);
  if (!context.catalogue.FindDevice(name)) throw errors::NoSuchDevice(name);
  context.catalogue.DeleteDevice(name);
  transaction.Commit();
  context.reply.messages = {"Device dropped."};
}

// Works in three stages: find where to write, under a short catalogue transaction; take the
// database's shared lock and describe the database; then copy the files with the catalogue free
// for others. Only the lock is held through the long copying.
void RunBackup(const StatementContext& context, const BackupStatement& statement) {
  const Clock::time_point started = Clock::now();
  if (common::EqualsIgnoringAsciiCase(statement.database, "tempdb")) throw errors::NotOnTempdb();
  std::string shown;
  std::filesystem::path file;
  BackupWriteOptions options;
  {
    SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kRead);
    // An unknown database is reported before its name is used for a lock and before the device is
    // looked up.
    if (!context.catalogue.FindDatabase(statement.database)) {
      throw errors::NoSuchDatabase(statement.database);
    }
    // The path as named stays in shown for messages, while file is the resolved place that is
    // written to. A statement without a disk path must name a device.
    shown = statement.disk ? *statement.disk : DevicePath(context, statement.device);
    file = ResolveServerPath(context.instance, shown);
    if (IsServerFile(context, file)) throw errors::BackupDeviceInUse(shown);
    options.refused = InstanceFiles(context);
  }
  // The files are read under the database's lock, not the catalogue's.
  const DatabaseLock lock(context.instance, statement.database, DatabaseLock::Mode::kShared);
  BackupSet set;
  {
    // Looked up again because the database may have been dropped or restored with other files
    // between the first transaction and the lock. Only this second record is used for the set.
    SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kRead);
    const auto database = context.catalogue.FindDatabase(statement.database);
    if (!database) throw errors::NoSuchDatabase(statement.database);
    set = TakeBackupSet(context, *database);
  }
  const ServerIdentity identity = ReadServerIdentity(context.instance);
  set.kind = KindOf(statement);
  set.serverVersion = identity.productVersion;
  set.serverName = ServerNameOf(identity);
  set.started = Now();
  ProgressReport progress(context.reply, statement.stats, TotalSize(set),
                          BackupProgressWords(context.instance));
  options.replaceSets = statement.replaceSets;
  options.checksums = statement.checksum;
  // Holds progress by reference, which is sound because options is last used by AppendBackupSet,
  // while progress is still alive.
  options.progress = [&progress](std::uint64_t bytes) { progress.Add(bytes); };
  // Returns the place of the new set in the file, which the closing messages name. The paths go in
  // the order of TakeBackupSet, data then log.
  const int position = AppendBackupSet(file, shown, set,
                                       {platform::os::Utf8Path(set.files[0].physicalName),
                                        platform::os::Utf8Path(set.files[1].physicalName)},
                                       options);
  progress.Finish();
  ReportPages(context, set, set.database, position, BackupOperation(statement), started);
}

void RunFileList(const StatementContext& context, const FileListStatement& statement) {
  const BackupReader reader(ResolveServerPath(context.instance, statement.backupPath),
                            statement.backupPath, statement.position);
  // The reply is touched only after the reader has opened the set, so a bad file or position
  // leaves no half-made result.
  context.reply.hasRows = true;
  context.reply.rows.columns = {"LogicalName",   "PhysicalName", "Type",
                                "FileGroupName", "Size",         "MaxSize"};
  // One row for each file, with cells in the order of the column names above. There is no version
  // check, so the files of a newer server's set are listed too.
  for (const BackupFileEntry& file : reader.Set().files) {
    context.reply.rows.rows.push_back({file.logicalName, file.physicalName, file.type,
                                       file.fileGroup, std::to_string(file.size),
                                       std::to_string(file.maxSize)});
  }
}

void RunHeaderOnly(const StatementContext& context, const HeaderOnlyStatement& statement) {
  const auto file = ResolveServerPath(context.instance, statement.backupPath);
  std::vector<PlacedSet> sets;
  // With a position given, only that set is read and it keeps the position asked for; without one,
  // each set of the file is listed.
  if (statement.position) {
    const BackupReader reader(file, statement.backupPath, *statement.position);
    sets.push_back({*statement.position, reader.Set()});
  } else {
    int position = 0;
    for (BackupSet& set : ReadBackupSets(file, statement.backupPath)) {
      // Counts before use, so three sets get positions 1, 2 and 3. The set is moved out of the
      // list because the list is not needed again.
      sets.push_back({++position, std::move(set)});
    }
  }
  context.reply.hasRows = true;
  context.reply.rows = HeaderRows(context.instance, sets);
}

namespace {

// RESTORE DATABASE takes a full database backup, and one no newer server made.
void RefuseWhatCannotBeRestored(const StatementContext& context, const BackupSet& set,
                                const RestoreStatement& statement) {
  // Comes first, so that a log or differential set from a newer server is refused for its version
  // and not for its kind.
  RefuseNewerServersSet(context.instance, set);
  if (set.kind == BackupKind::kLog) {
    throw errors::NotForThisRestore(statement.backupPath, "BACKUP LOG");
  }
  if (set.kind == BackupKind::kDifferential) throw errors::NoFilesReadyToRollForward();
}

void RestoreUnderLock(const StatementContext& context, const RestoreStatement& statement,
                      Clock::time_point started) {
  // The caller must hold the database's exclusive lock. Refusing and planning come before any
  // staging, so a set that cannot be restored fails before new files are written.
  const BackupReader reader(ResolveServerPath(context.instance, statement.backupPath),
                            statement.backupPath, statement.position);
  RefuseWhatCannotBeRestored(context, reader.Set(), statement);
  const RestorePlan plan = PlanRestore(context, reader.Set(), statement);
  StagedFiles staged(context.instance);
  ProgressReport progress(context.reply, statement.stats, TotalSize(reader.Set()),
                          RestoreProgressWords(context.instance));
  WriteTargets(reader, statement, plan, staged,
               [&progress](std::uint64_t bytes) { progress.Add(bytes); });
  progress.Finish();
  StopPoint("restore-staged");
  // Runs only once every target has been written in full; an exception during the writing never
  // gets this far.
  CommitRestore(context, reader.Set(), statement, plan, staged);
  StopPoint("restore-committed");
  FinishPendingFiles(context.catalogue);
  // The name is read only now because a database restored under a new name is in the catalogue
  // only after the commit.
  ReportPages(context, reader.Set(), RestoredName(context, statement.database), statement.position,
              "RESTORE DATABASE", started);
}

}  // namespace

void RunRestore(const StatementContext& context, const RestoreStatement& statement) {
  const Clock::time_point started = Clock::now();
  // Done before the lock is taken, so a refused name never reaches the lock files.
  RefuseSystemRestore(statement.database);
  // Exclusive, where RunBackup takes the same lock as shared: backups may run side by side, but
  // none alongside a restore.
  DatabaseLock lock(context.instance, statement.database, DatabaseLock::Mode::kExclusive);
  try {
    RestoreUnderLock(context, statement, started);
  } catch (...) {
    // A restore into a new name that fails leaves no lock file behind.
    if (!DatabaseExists(context, statement.database)) lock.Retire();
    throw;
  }
}

// Takes no database lock, since it reads the backup and plans targets but restores nothing. Unlike
// RunRestore it accepts log and differential sets; only a newer server's set is refused for its
// origin.
void RunVerify(const StatementContext& context, const VerifyStatement& statement) {
  const BackupReader reader(ResolveServerPath(context.instance, statement.backupPath),
                            statement.backupPath, statement.position);
  const BackupSet& set = reader.Set();
  RefuseNewerServersSet(context.instance, set);
  const bool only2000 = PlaysSqlServer2000(context.instance);
  // SQL Server 2000 checks that the set is whole and readable; later servers also that its
  // files have a place here and room.
  if (!only2000) {
    // Plans the targets as a restore with these moves would, so a missing folder or lack of room
    // shows up here.
    const RestorePlan plan = PlanTargets(context, set, statement.moves, statement.backupPath);
    CheckTargetFolders(context, set, plan);
    CheckFreeSpace(context, set, plan);
    // WITH CHECKSUM asks for something a set without checksums cannot give. The 2000 branch skips
    // this test.
    if (statement.checksum && set.checksums.empty()) throw errors::NoChecksumsInSet();
  }
  ProgressReport progress(context.reply, statement.stats, TotalSize(set),
                          RestoreProgressWords(context.instance));
  for (std::size_t index = 0; index < set.files.size(); ++index) {
    // Goes through the files in the order of the set; the message that the set is valid is reached
    // only when no call throws.
    reader.CheckFile(index, [&progress](std::uint64_t bytes) { progress.Add(bytes); });
  }
  progress.Finish();
  context.reply.Inform(only2000 ? "The backup set is valid."
                                : "The backup set on file " + std::to_string(statement.position) +
                                      " is valid.");
}

// Tells the statement by the type the variant holds. A differential backup ends as plain "BACKUP
// DATABASE", although its success message names the differential.
std::optional<ServerError> EndingOf(const SqlStatement& statement) {
  if (const auto* backup = std::get_if<BackupStatement>(&statement)) {
    return errors::TerminatedAbnormally(backup->log ? "BACKUP LOG" : "BACKUP DATABASE");
  }
  if (std::holds_alternative<RestoreStatement>(statement)) {
    return errors::TerminatedAbnormally("RESTORE DATABASE");
  }
  if (std::holds_alternative<VerifyStatement>(statement)) {
    return errors::TerminatedAbnormally("VERIFY DATABASE");
  }
  if (std::holds_alternative<FileListStatement>(statement)) {
    return errors::TerminatedAbnormally("RESTORE FILELIST");
  }
  if (std::holds_alternative<HeaderOnlyStatement>(statement)) {
    return errors::TerminatedAbnormally("RESTORE HEADERONLY");
  }
  return std::nullopt;
}

}  // namespace platform::local
