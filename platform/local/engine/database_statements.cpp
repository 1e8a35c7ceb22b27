// SPDX-License-Identifier: MIT
#include "platform/local/engine/database_statements.h"

#include "platform/local/storage/database_files.h"
#include "platform/local/storage/database_lock.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/staged_files.h"
#include "platform/local/storage/stop_point.h"
#include "platform/os/utf8_path.h"

namespace platform::local {

// Fills the reply with one row for each name the catalogue returns, reading them inside a single
// read transaction.
void RunListDatabases(const StatementContext& context) {
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kRead);
  // Set before any name is read, so an empty list still comes back as a result set with its two
  // columns and no rows.
  context.reply.hasRows = true;
  context.reply.rows.columns = {"CATALOG_NAME", "DESCRIPTION"};
  std::vector<std::string> names = context.catalogue.UserDatabaseNames();
  auto& rows = context.reply.rows.rows;
  rows.reserve(names.size());
  for (std::string& name : names) {
    auto& row = rows.emplace_back(2);  // DESCRIPTION stays null
    // The names vector is local and not used again, which is why the loop takes non-const
    // references and moves out of them.
    row[0] = std::move(name);
  }
  transaction.Commit();
}

namespace {

// The caller must hold the exclusive lock on the name. The slow file work sits between two short
// transactions: a look that spares it when the name is taken, and the write that checks again and
// records the result.
void CreateUnderLock(const StatementContext& context, const CreateDatabaseStatement& statement,
                     const DatabaseRecord& database) {
  StagedFiles staged(context.instance);
  {
    // The inner block closes this read transaction before staging starts, so it is not held open
    // while files are written and synced.
    SqliteTransaction look(context.catalogue.Sql(), SqliteTransaction::Kind::kRead);
    if (context.catalogue.FindDatabase(statement.name)) {
      throw errors::DatabaseExists(statement.name);
    }
  }
  try {
    staged.Stage(platform::os::Utf8Path(database.dataPath));
    staged.Stage(platform::os::Utf8Path(database.logPath));
    staged.Sync();
  } catch (const FileFailure& failure) {
    if (failure.What() == FileFailure::Kind::kDiskFull) throw errors::DiskFull(statement.name);
    throw errors::CannotCreateFile(database.dataPath, failure.Reason());
  }
  StopPoint("create-staged");
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  // The first look ended before staging, so its answer may be stale. Checking inside the write
  // transaction ties the answer to the insert below.
  if (context.catalogue.FindDatabase(statement.name)) throw errors::DatabaseExists(statement.name);
  for (const std::string& file : {database.dataPath, database.logPath}) {
    // symlink_status does not follow links, so a link whose target is missing still counts as an
    // existing file.
    if (std::filesystem::exists(std::filesystem::symlink_status(platform::os::Utf8Path(file)))) {
      throw errors::FileExists(file);
    }
  }
  // Recorded in the same transaction as the new database row, so both are kept or neither is. The
  // empty list means that no old files are to be removed.
  staged.Record(context.catalogue, {});
  context.catalogue.InsertDatabase(database);
  transaction.Commit();
  staged.Committed();
  StopPoint("create-committed");
  FinishPendingFiles(context.catalogue);
}

// Returns the record as it stood before the deletion, because the caller still needs its paths for
// the messages.
std::optional<DatabaseRecord> DropUnderLock(const StatementContext& context,
                                            const DropDatabaseStatement& statement) {
  std::optional<DatabaseRecord> database;
  {
    SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
    database = context.catalogue.FindDatabase(statement.name);
    if (!database) throw errors::NoSuchDatabaseToDrop(statement.name);
    if (database->system) throw errors::SystemDatabase(database->name);
    // The files go only once the catalogue no longer names them, so a failed drop loses none.
    StagedFiles none(context.instance);
    // Nothing is staged here: the object serves only to record the two old paths for removal.
    none.Record(context.catalogue, {platform::os::Utf8Path(database->dataPath),
                                    platform::os::Utf8Path(database->logPath)});
    context.catalogue.DeleteDatabase(database->name);
    transaction.Commit();
  }
  FinishPendingFiles(context.catalogue);
  return database;
}

}  // namespace

void RunCreateDatabase(const StatementContext& context, const CreateDatabaseStatement& statement) {
  // The paths are planned before the lock is taken, and the same record later supplies the logical
  // names in the messages.
  const DatabaseRecord database = PlanDatabaseFiles(context.instance, statement.name);
  DatabaseLock lock(context.instance, statement.name, DatabaseLock::Mode::kExclusive);
  try {
    CreateUnderLock(context, statement, database);
  } catch (...) {
    // A name that failed to come into being leaves no lock file behind.
    if (!DatabaseExists(context, statement.name)) lock.Retire();
    throw;
  }
  // The sizes are fixed text, not measured from the files.
  context.reply.messages = {"The CREATE DATABASE process is allocating 0.63 MB on disk '" +
                                database.dataLogicalName + "'.",
                            "The CREATE DATABASE process is allocating 0.49 MB on disk '" +
                                database.logLogicalName + "'."};
}

void RunDropDatabase(const StatementContext& context, const DropDatabaseStatement& statement) {
  DatabaseLock lock(context.instance, statement.name, DatabaseLock::Mode::kExclusive);
  std::optional<DatabaseRecord> database;
  try {
    database = DropUnderLock(context, statement);
  } catch (...) {
    // A name whose database is gone, by this drop or before it, leaves no lock file behind.
    if (!DatabaseExists(context, statement.name)) lock.Retire();
    throw;
  }
  // Retired while the exclusive lock is still held, now that the catalogue no longer has the name.
  lock.Retire();
  context.reply.messages = {"Deleting database file '" + database->logPath + "'.",
                            "Deleting database file '" + database->dataPath + "'."};
}

}  // namespace platform::local
