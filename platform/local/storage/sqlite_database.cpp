// SPDX-License-Identifier: MIT
#include "platform/local/storage/sqlite_database.h"

#include <sqlite3.h>

namespace platform::local {

namespace {

// Wraps SQLite's C interface in owning objects that turn failing result codes into SqliteError. A
// SqliteDatabase opens the connection and hands its handle to the statements it prepares, which
// bind values, step through rows and copy columns out. SqliteTransaction drives the same
// connection through Execute and rolls back in its destructor unless Commit succeeded. The
// connection must outlive its statements and transactions. Error texts are read straight after the
// failing call, since the connection keeps only the latest one.
void Check(sqlite3* database, int code) {
  if (code != SQLITE_OK) throw SqliteError(code, sqlite3_errmsg(database));
}

}  // namespace

SqliteError::SqliteError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) {}

bool SqliteError::IsBusy() const {
  // The low byte holds the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff gives 5,
  // SQLITE_BUSY.
  const int primary = code_ & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool SqliteError::IsFull() const {
  return (code_ & 0xff) == SQLITE_FULL;
}

bool SqliteError::IsReadOnly() const {
  const int primary = code_ & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN;
}

// Compiles only the first statement in the text, as the tail pointer is null. When this throws,
// the destructor does not run, but SQLite leaves the statement null on failure, so nothing leaks.
SqliteStatement::SqliteStatement(sqlite3* database, const std::string& sql) : database_(database) {
  Check(database_, sqlite3_prepare_v2(database_, sql.c_str(), static_cast<int>(sql.size()),
                                      &statement_, nullptr));
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::Bind(int index, const std::string& value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so the caller may pass a
  // temporary.
  Check(database_, sqlite3_bind_text(statement_, index, value.data(),
                                     static_cast<int>(value.size()), SQLITE_TRANSIENT));
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  Check(database_, sqlite3_bind_int64(statement_, index, value));
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::optional<std::string>& value) {
  if (value) return Bind(index, *value);
  Check(database_, sqlite3_bind_null(statement_, index));
  return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, const Bytes& value) {
  // A zero-length blob needs a non-null pointer, or SQLite stores null.
  static const unsigned char kEmpty = 0;
  const void* data = value.empty() ? &kEmpty : value.data();
  Check(database_, sqlite3_bind_blob64(statement_, index, data, value.size(), SQLITE_TRANSIENT));
  return *this;
}

// Stop calling once it returns false: a further step would run the statement again.
bool SqliteStatement::Step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  throw SqliteError(code, sqlite3_errmsg(database_));
}

std::string SqliteStatement::Text(int column) const {
  // Null and empty text look the same here; OptionalText tells them apart.
  return OptionalText(column).value_or("");
}

std::optional<std::string> SqliteStatement::OptionalText(int column) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  // The text is fetched before its size because the fetch may convert the value, and the size must
  // be that of the converted text.
  const auto* text = sqlite3_column_text(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::int64_t SqliteStatement::Integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

Bytes SqliteStatement::Blob(int column) const {
  const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  // SQLite gives a null pointer for a zero-length blob as well as for null, so both come back
  // empty.
  if (data == nullptr) return {};
  return Bytes(data, data + size);
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, Mode mode) {
  // A connection is only ever used by the thread that opened it: no lock on every call.
  const int flags = (mode == Mode::kReadOnly ? SQLITE_OPEN_READONLY
                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    SQLITE_OPEN_NOMUTEX;
  // SQLite takes UTF-8 names; string() would be the ANSI code page on Windows.
  const std::u8string name = file.u8string();
  const int code =
      sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &handle_, flags, nullptr);
  if (code != SQLITE_OK) {
    // A failed open usually still yields a handle. Its message is copied before the close frees
    // it, and the close is done here because the destructor won't run.
    const std::string message = handle_ ? sqlite3_errmsg(handle_) : sqlite3_errstr(code);
    sqlite3_close(handle_);
    throw SqliteError(code, message);
  }
  sqlite3_extended_result_codes(handle_, 1);
}

void SqliteDatabase::AddCollation(const char* name, Comparison compare) {
  const auto call = [](void* function, int leftSize, const void* left, int rightSize,
                       const void* right) {
    return (*static_cast<Comparison*>(function))(
        {static_cast<const char*>(left), static_cast<std::size_t>(leftSize)},
        {static_cast<const char*>(right), static_cast<std::size_t>(rightSize)});
  };
  const auto release = [](void* function) { delete static_cast<Comparison*>(function); };
  // SQLite hands back a void pointer, which a function pointer cannot portably become, so a heap
  // copy of it is passed. SQLite calls release on it when the collation is replaced or the
  // connection closes.
  auto* copy = new Comparison(compare);
  const int code = sqlite3_create_collation_v2(handle_, name, SQLITE_UTF8, copy, call, release);
  // A refused collation's copy is not released by SQLite.
  if (code != SQLITE_OK) delete copy;
  Check(handle_, code);
}

SqliteDatabase::~SqliteDatabase() {
  // Statements must be finalized first, or SQLite refuses the close and the connection stays open.
  sqlite3_close(handle_);
}

// Runs each statement of the text in turn, discards rows and stops at the first failure; earlier
// statements keep their effect.
void SqliteDatabase::Execute(const std::string& sql) {
  char* message = nullptr;
  const int code = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &message);
  if (code != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    throw SqliteError(code, text);
  }
}

void SqliteDatabase::SetBusyTimeout(int milliseconds) {
  Check(handle_, sqlite3_busy_timeout(handle_, milliseconds));
}

bool SqliteDatabase::InTransaction() const {
  return sqlite3_get_autocommit(handle_) == 0;
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database, Kind kind)
    : database_(database), nested_(database.InTransaction()) {
  if (nested_) {
    // Savepoints may share a name, as SQLite picks the innermost match, so nested ones must end in
    // reverse order. The kind has no effect here.
    database_.Execute("SAVEPOINT statement");
  } else {
    database_.Execute(kind == Kind::kWrite ? "BEGIN IMMEDIATE" : "BEGIN");
  }
}

SqliteTransaction::~SqliteTransaction() {
  if (!open_) return;
  try {
    // ROLLBACK TO undoes the changes but leaves the savepoint open, hence the RELEASE.
    database_.Execute(nested_ ? "ROLLBACK TO statement; RELEASE statement" : "ROLLBACK");
  } catch (const SqliteError&) {
    // A failed statement may already have ended the transaction.
  }
}

void SqliteTransaction::Commit() {
  database_.Execute(nested_ ? "RELEASE statement" : "COMMIT");
  // Cleared only after success, so a commit that throws is still rolled back by the destructor.
  open_ = false;
}

}  // namespace platform::local
