// SPDX-License-Identifier: MIT
#include "platform/local/storage/catalogue.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/text.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/instance_seed.h"
#include "platform/local/storage/name_collation.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/staged_files.h"
#include "platform/os/utf8_path.h"

namespace platform::local {

namespace {

// Keeps an instance's databases, logins, users, role members, devices and unfinished file steps as
// tables in one SQLite file. Opening it checks the folders, creates and seeds the tables once,
// adds what older catalogues lack and then recovers files. After that, the finders and writers
// each run their own SQL on the shared connection and open no transaction, so grouping them is the
// caller's part. Users and role members refer to their database by name alone, without foreign
// keys, so the code here has to keep them in step. File changes are recorded in the same
// transaction as the rows they belong to and carried out after the commit.
constexpr std::array<std::string_view, 4> kSystemDatabaseNames = {"master", "model", "msdb",
                                                                  "tempdb"};

// The inserts for databases, logins, users, role members and devices give values by position, so
// the column order here is part of their code. NOCASE makes Sales and SALES the same key, folding
// ASCII letters only, while a sid compares exactly. Nothing ties login_sid to logins, which is
// what lets a user be orphaned.
constexpr const char* kSchema = R"sql(
CREATE TABLE databases(
  name TEXT PRIMARY KEY COLLATE NOCASE, is_system INTEGER NOT NULL,
  data_logical_name TEXT NOT NULL, data_path TEXT NOT NULL,
  log_logical_name TEXT NOT NULL, log_path TEXT NOT NULL);
CREATE TABLE logins(
  name TEXT PRIMARY KEY COLLATE NOCASE, sid TEXT NOT NULL UNIQUE, password_hash TEXT,
  default_database TEXT NOT NULL, language TEXT NOT NULL);
CREATE TABLE users(
  database_name TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE, login_sid TEXT,
  PRIMARY KEY(database_name, name));
CREATE TABLE role_members(
  database_name TEXT NOT NULL COLLATE NOCASE, role TEXT NOT NULL COLLATE NOCASE,
  member TEXT NOT NULL COLLATE NOCASE, PRIMARY KEY(database_name, role, member));
CREATE TABLE devices(
  name TEXT PRIMARY KEY COLLATE NOCASE, type TEXT NOT NULL, physical_name TEXT NOT NULL);
)sql";

// IF NOT EXISTS makes this harmless when another process has just created the table. As an integer
// primary key, step is numbered by SQLite when an insert leaves it out.
constexpr const char* kPendingTable =
    "CREATE TABLE IF NOT EXISTS pending_files(step INTEGER PRIMARY KEY, temporary TEXT, "
    "target TEXT NOT NULL)";

// The server lists its databases in its collation's order: an index of that order makes the
// list a walk of the index.
constexpr const char* kServerOrderIndex =
    "CREATE INDEX IF NOT EXISTS databases_in_server_order ON databases(name COLLATE SERVER_ORDER)";

// ReadDatabase takes these columns by number, so both change together. The trailing space lets
// callers append a clause.
constexpr const char* kDatabaseColumns =
    "SELECT name, is_system, data_logical_name, data_path, log_logical_name, log_path "
    "FROM databases ";

DatabaseRecord ReadDatabase(const SqliteStatement& row) {
  return {row.Text(0), row.Integer(1) != 0, row.Text(2), row.Text(3), row.Text(4), row.Text(5)};
}

// Moves the query on by one row, so it serves a single lookup and, called until it returns none,
// the whole list in Logins.
std::optional<LoginRecord> ReadOneLogin(SqliteStatement& query) {
  if (!query.Step()) return std::nullopt;
  return LoginRecord{query.Text(0), query.Text(1), query.OptionalText(2), query.Text(3),
                     query.Text(4)};
}

bool HoldsDatabaseFiles(const std::filesystem::path& dataFolder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder, error)) {
    // Staged names do not count, so files that an interrupted creation left staged are not taken
    // for a lost instance.
    if (!IsStagedName(entry.path())) return true;
  }
  return false;
}

[[noreturn]] void CatalogueLost(const std::filesystem::path& instance) {
  throw errors::CatalogueLost(platform::os::Utf8String(CatalogueFile(instance)),
                              platform::os::Utf8String(DataFolder(instance)));
}

std::filesystem::path PrepareFolders(const std::filesystem::path& instance) {
  std::filesystem::create_directories(instance);
  std::filesystem::create_directories(DataFolder(instance));
  const std::filesystem::path file = CatalogueFile(instance);
  // Must come before SQLite opens the file: the open creates a missing catalogue, and then its
  // absence could no longer be seen.
  if (!std::filesystem::exists(file) && HoldsDatabaseFiles(DataFolder(instance))) {
    CatalogueLost(instance);
  }
  return file;
}

// The match is exact, case included, so names must be given as the CREATE statements spell them.
bool HasSchemaObject(SqliteDatabase& sql, const char* type, const char* name) {
  auto exists = sql.Prepare("SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2");
  exists.Bind(1, std::string(type)).Bind(2, std::string(name));
  return exists.Step();
}

bool HasTable(SqliteDatabase& sql, const char* name) {
  return HasSchemaObject(sql, "table", name);
}

bool IsSystemDatabaseName(std::string_view name) {
  return std::any_of(
      kSystemDatabaseNames.begin(), kSystemDatabaseNames.end(),
      [name](std::string_view system) { return common::EqualsIgnoringAsciiCase(name, system); });
}

}  // namespace

Catalogue::Catalogue(const std::filesystem::path& instance, std::chrono::milliseconds lockWait)
    : sql_(PrepareFolders(instance), SqliteDatabase::Mode::kReadWriteCreate) {
  // Set before the first statement, so that the setup below also waits for other processes' locks.
  sql_.SetBusyTimeout(static_cast<int>(lockWait.count()));
  // SQLite stores only a collation's name in the file, so each connection must register the
  // function before it uses an index or a query that names it.
  sql_.AddCollation(kServerNameCollation, CompareNamesAsServer);
  CreateIfNeeded(instance);
  // Both additions follow CreateIfNeeded, since the index needs the databases table to exist.
  AddPendingTable();
  AddServerOrderIndex();
  // Comes last because the steps it has to finish are kept in pending_files, which older
  // catalogues gain only just above.
  RecoverFiles(*this, instance, DataFolder(instance));
}

void Catalogue::CreateIfNeeded(const std::filesystem::path& instance) {
  {
    // A read transaction is enough on an instance that already exists, so an ordinary open does
    // not queue for the write lock here. The block ends it before the write transaction begins.
    SqliteTransaction look(sql_, SqliteTransaction::Kind::kRead);
    if (HasTable(sql_, "databases")) return;
  }
  // Declared outside the transaction's block, so it is destroyed after the transaction on every
  // way out, exceptions included.
  StagedFiles staged(instance);
  {
    SqliteTransaction transaction(sql_, SqliteTransaction::Kind::kWrite);
    // Looked up again under the write lock: of two processes that both found no table, the second
    // to get the lock sees the first one's work and leaves.
    if (HasTable(sql_, "databases")) return;
    // Never a new instance over the files of one whose catalogue was lost.
    if (HoldsDatabaseFiles(DataFolder(instance))) CatalogueLost(instance);
    sql_.Execute(kSchema);
    sql_.Execute(kPendingTable);
    // Works through this same catalogue, so the rows it adds belong to the open transaction and
    // appear together with the tables.
    SeedInstance(*this, instance, staged);
    // Sync and Record come before the commit, so that committed rows do not depend on file
    // contents or steps that a crash could still lose.
    staged.Sync();
    staged.Record(*this, {});
    transaction.Commit();
    staged.Committed();
  }
  // Runs once the commit has made the rows lasting. If the process stops before this, the steps
  // are still recorded for the next open to find.
  FinishPendingFiles(*this);
}

// Catalogues of earlier versions have no table of pending steps.
void Catalogue::AddPendingTable() {
  {
    SqliteTransaction look(sql_, SqliteTransaction::Kind::kRead);
    // A catalogue just created has the table already and returns here.
    if (HasTable(sql_, "pending_files")) return;
  }
  SqliteTransaction transaction(sql_, SqliteTransaction::Kind::kWrite);
  sql_.Execute(kPendingTable);
  transaction.Commit();
}

// Catalogues of earlier versions list in SQLite's own order.
void Catalogue::AddServerOrderIndex() {
  {
    SqliteTransaction look(sql_, SqliteTransaction::Kind::kRead);
    if (HasSchemaObject(sql_, "index", "databases_in_server_order")) return;
  }
  SqliteTransaction transaction(sql_, SqliteTransaction::Kind::kWrite);
  // kSchema does not contain this index, so new instances get it here as well. Another process may
  // have added it since the look above, which IF NOT EXISTS allows for.
  sql_.Execute(kServerOrderIndex);
  transaction.Commit();
}

std::optional<DatabaseRecord> Catalogue::FindDatabase(const std::string& name) {
  // The column's NOCASE applies to the comparison, so any ASCII casing finds the row, and the
  // record carries the name as it was stored.
  auto query = sql_.Prepare(std::string(kDatabaseColumns) + "WHERE name = ?1");
  query.Bind(1, name);
  if (!query.Step()) return std::nullopt;
  return ReadDatabase(query);
}

std::vector<DatabaseRecord> Catalogue::Databases() {
  // This is the column's NOCASE order, which can differ from the server order that
  // UserDatabaseNames uses.
  auto query = sql_.Prepare(std::string(kDatabaseColumns) + "ORDER BY name");
  std::vector<DatabaseRecord> databases;
  while (query.Step()) databases.push_back(ReadDatabase(query));
  return databases;
}

// The four are left out here rather than in SQL: a filter there costs more than the whole scan.
std::vector<std::string> Catalogue::UserDatabaseNames() {
  auto query = sql_.Prepare("SELECT name FROM databases ORDER BY name COLLATE SERVER_ORDER");
  std::vector<std::string> names;
  while (query.Step()) {
    std::string name = query.Text(0);
    if (!IsSystemDatabaseName(name)) names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> Catalogue::DatabaseNamesInCreationOrder() {
  // A text primary key leaves the table its hidden rowid. SQLite gives a new row the highest rowid
  // plus one, so this order is that of insertion even after deletions.
  auto query = sql_.Prepare("SELECT name FROM databases ORDER BY rowid");
  std::vector<std::string> names;
  while (query.Step()) names.push_back(query.Text(0));
  return names;
}

// A name that differs from a stored one only in ASCII case breaks the primary key, so this cannot
// replace an existing database.
void Catalogue::InsertDatabase(const DatabaseRecord& database) {
  auto insert = sql_.Prepare("INSERT INTO databases VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  insert.Bind(1, database.name)
      .Bind(2, std::int64_t{database.system ? 1 : 0})
      .Bind(3, database.dataLogicalName)
      .Bind(4, database.dataPath)
      .Bind(5, database.logLogicalName)
      .Bind(6, database.logPath);
  insert.Step();
}

void Catalogue::DeleteDatabase(const std::string& name) {
  // No foreign key removes these rows, and any left behind would attach themselves to a later
  // database of the same name. Table names cannot be bound as parameters, hence the joined text
  // from a fixed list.
  for (const char* table : {"role_members", "users"}) {
    auto remove = sql_.Prepare(std::string("DELETE FROM ") + table + " WHERE database_name = ?1");
    remove.Bind(1, name);
    remove.Step();
  }
  auto remove = sql_.Prepare("DELETE FROM databases WHERE name = ?1");
  remove.Bind(1, name);
  remove.Step();
}

std::optional<LoginRecord> Catalogue::FindLogin(const std::string& name) {
  auto query = sql_.Prepare(
      "SELECT name, sid, password_hash, default_database, language FROM logins WHERE name = ?1");
  query.Bind(1, name);
  return ReadOneLogin(query);
}

std::vector<LoginRecord> Catalogue::Logins() {
  auto query = sql_.Prepare(
      "SELECT name, sid, password_hash, default_database, language FROM logins ORDER BY rowid");
  std::vector<LoginRecord> logins;
  while (auto login = ReadOneLogin(query)) logins.push_back(std::move(*login));
  return logins;
}

void Catalogue::InsertLogin(const LoginRecord& login) {
  auto insert = sql_.Prepare("INSERT INTO logins VALUES(?1, ?2, ?3, ?4, ?5)");
  insert.Bind(1, login.name)
      .Bind(2, login.sid)
      .Bind(3, login.passwordHash)
      .Bind(4, login.defaultDatabase)
      .Bind(5, login.language);
  insert.Step();
}

// An unknown login changes no row and raises no error, so callers that care must look it up first.
// Whether the database exists is not checked either.
void Catalogue::SetDefaultDatabase(const std::string& login, const std::string& database) {
  auto update = sql_.Prepare("UPDATE logins SET default_database = ?2 WHERE name = ?1");
  update.Bind(1, login).Bind(2, database);
  update.Step();
}

// Like SetDefaultDatabase, silent when no login has that name.
void Catalogue::SetPasswordHash(const std::string& login, const std::string& hash) {
  auto update = sql_.Prepare("UPDATE logins SET password_hash = ?2 WHERE name = ?1");
  update.Bind(1, login).Bind(2, hash);
  update.Step();
}

std::vector<UserRecord> Catalogue::Users(const std::string& database) {
  auto query =
      sql_.Prepare("SELECT name, login_sid FROM users WHERE database_name = ?1 ORDER BY name");
  query.Bind(1, database);
  std::vector<UserRecord> users;
  while (query.Step()) users.push_back({query.Text(0), query.OptionalText(1)});
  return users;
}

std::optional<UserRecord> Catalogue::FindUser(const std::string& database,
                                              const std::string& name) {
  auto query =
      sql_.Prepare("SELECT name, login_sid FROM users WHERE database_name = ?1 AND name = ?2");
  query.Bind(1, database).Bind(2, name);
  if (!query.Step()) return std::nullopt;
  return UserRecord{query.Text(0), query.OptionalText(1)};
}

void Catalogue::InsertUser(const std::string& database, const UserRecord& user) {
  auto insert = sql_.Prepare("INSERT INTO users VALUES(?1, ?2, ?3)");
  insert.Bind(1, database).Bind(2, user.name).Bind(3, user.loginSid);
  insert.Step();
}

// Points an existing user at another login, for example an orphaned one. The sid is stored without
// being looked up in logins, and an unknown user changes nothing.
void Catalogue::SetUserLogin(const std::string& database, const std::string& user,
                             const std::string& sid) {
  auto update =
      sql_.Prepare("UPDATE users SET login_sid = ?3 WHERE database_name = ?1 AND name = ?2");
  update.Bind(1, database).Bind(2, user).Bind(3, sid);
  update.Step();
}

std::vector<RoleMemberRecord> Catalogue::RoleMembers(const std::string& database) {
  // Rowid order returns the memberships as they were added, not by name.
  auto query =
      sql_.Prepare("SELECT role, member FROM role_members WHERE database_name = ?1 ORDER BY rowid");
  query.Bind(1, database);
  std::vector<RoleMemberRecord> members;
  while (query.Step()) members.push_back({query.Text(0), query.Text(1)});
  return members;
}

void Catalogue::AddRoleMember(const std::string& database, const RoleMemberRecord& member) {
  // Adding a membership twice is harmless: the second insert is ignored, also when only the case
  // differs, and the first spelling stays.
  auto insert = sql_.Prepare("INSERT OR IGNORE INTO role_members VALUES(?1, ?2, ?3)");
  insert.Bind(1, database).Bind(2, member.role).Bind(3, member.member);
  insert.Step();
}

std::optional<DeviceRecord> Catalogue::FindDevice(const std::string& name) {
  auto query = sql_.Prepare("SELECT name, type, physical_name FROM devices WHERE name = ?1");
  query.Bind(1, name);
  if (!query.Step()) return std::nullopt;
  return DeviceRecord{query.Text(0), query.Text(1), query.Text(2)};
}

// A plain insert, so unlike a repeated role membership, a device name already in use breaks the
// primary key.
void Catalogue::InsertDevice(const DeviceRecord& device) {
  auto insert = sql_.Prepare("INSERT INTO devices VALUES(?1, ?2, ?3)");
  insert.Bind(1, device.name).Bind(2, device.type).Bind(3, device.physicalName);
  insert.Step();
}

// Removes the row alone; the file that physical_name points to is not touched here.
void Catalogue::DeleteDevice(const std::string& name) {
  auto remove = sql_.Prepare("DELETE FROM devices WHERE name = ?1");
  remove.Bind(1, name);
  remove.Step();
}

std::vector<PendingStep> Catalogue::PendingSteps() {
  // Steps must be replayed as recorded, since a later one may concern the same target as an
  // earlier one.
  auto query = sql_.Prepare("SELECT temporary, target FROM pending_files ORDER BY step");
  std::vector<PendingStep> steps;
  while (query.Step()) steps.push_back({query.OptionalText(0), query.Text(1)});
  return steps;
}

void Catalogue::AddPendingStep(const PendingStep& step) {
  // Leaving step out lets SQLite number it one above the highest present: after 1 and 2 comes 3,
  // and an emptied table starts at 1 again.
  auto insert = sql_.Prepare("INSERT INTO pending_files(temporary, target) VALUES(?1, ?2)");
  insert.Bind(1, step.temporary).Bind(2, step.target);
  insert.Step();
}

// Deletes the steps all at once, whoever recorded them, so it belongs after the last of them has
// been carried out.
void Catalogue::ClearPendingSteps() {
  sql_.Execute("DELETE FROM pending_files");
}

}  // namespace platform::local
