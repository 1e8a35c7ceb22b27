#include "platform/local/engine/database_statements.h"

#include "platform/local/storage/database_files.h"
#include "platform/local/engine/server_error.h"

namespace platform::local {

void RunListDatabases(const StatementContext& context) {
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kRead);
  context.reply.hasRows = true;
  context.reply.rows.columns = {"CATALOG_NAME", "DESCRIPTION"};
  std::vector<std::string> names = context.catalogue.UserDatabaseNames();
  auto& rows = context.reply.rows.rows;
  rows.reserve(names.size());
  for (std::string& name : names) {
    auto& row = rows.emplace_back(2);  // DESCRIPTION stays null
    row[0] = std::move(name);
  }
  transaction.Commit();
}

void RunCreateDatabase(const StatementContext& context, const CreateDatabaseStatement& statement) {
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  if (context.catalogue.FindDatabase(statement.name)) {
    throw errors::DatabaseExists(statement.name);
  }
  const DatabaseRecord database = PlanDatabaseFiles(context.instance, statement.name);
  CreateDatabaseFiles(database);
  try {
    context.catalogue.InsertDatabase(database);
    transaction.Commit();
  } catch (...) {
    RemoveDatabaseFiles(database);
    throw;
  }
  context.reply.messages = {"The CREATE DATABASE process is allocating 0.63 MB on disk '" +
                                database.dataLogicalName + "'.",
                            "The CREATE DATABASE process is allocating 0.49 MB on disk '" +
                                database.logLogicalName + "'."};
}

void RunDropDatabase(const StatementContext& context, const DropDatabaseStatement& statement) {
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  const auto database = context.catalogue.FindDatabase(statement.name);
  if (!database) throw errors::NoSuchDatabaseToDrop(statement.name);
  if (database->system) throw errors::SystemDatabase(database->name);
  context.catalogue.DeleteDatabase(database->name);
  transaction.Commit();
  // Only once the catalogue no longer names them, so a failed drop loses no file.
  RemoveDatabaseFiles(*database);
  context.reply.messages = {"Deleting database file '" + database->logPath + "'.",
                            "Deleting database file '" + database->dataPath + "'."};
}

}  // namespace platform::local
