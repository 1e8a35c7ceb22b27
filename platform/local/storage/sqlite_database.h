// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::local {

// A failure reported by SQLite, with its primary result code.
class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message);
  int Code() const { return code_; }
  bool IsBusy() const;
  bool IsFull() const;
  bool IsReadOnly() const;

 private:
  int code_;
};

using Bytes = std::vector<unsigned char>;

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* database, const std::string& sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters are numbered from 1.
  SqliteStatement& Bind(int index, const std::string& value);
  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& Bind(int index, const std::optional<std::string>& value);
  SqliteStatement& BindBlob(int index, const Bytes& value);

  // Moves to the next row; false when there is none (or the statement was not a query).
  bool Step();

  std::string Text(int column) const;
  std::optional<std::string> OptionalText(int column) const;
  std::int64_t Integer(int column) const;
  Bytes Blob(int column) const;

 private:
  sqlite3* database_;
  sqlite3_stmt* statement_ = nullptr;
};

class SqliteDatabase {
 public:
  enum class Mode { kReadOnly, kReadWriteCreate };

  SqliteDatabase(const std::filesystem::path& file, Mode mode);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  void Execute(const std::string& sql);
  SqliteStatement Prepare(const std::string& sql) { return SqliteStatement(handle_, sql); }
  void SetBusyTimeout(int milliseconds);
  // True while a transaction is open on this connection.
  bool InTransaction() const;
  // Makes COLLATE NAME compare UTF-8 texts with the function, on this connection.
  using Comparison = int (*)(std::string_view, std::string_view);
  void AddCollation(const char* name, Comparison compare);

 private:
  sqlite3* handle_ = nullptr;
};

// One transaction; rolled back unless committed. Writers begin IMMEDIATE so that two writers
// queue on the busy timeout instead of failing on a lock upgrade. Inside a transaction already
// open on the connection (a client's own, held across statements) it is a savepoint of it: its
// commit keeps its changes for that transaction to commit, its rollback undoes only its own.
class SqliteTransaction {
 public:
  enum class Kind { kRead, kWrite };

  SqliteTransaction(SqliteDatabase& database, Kind kind);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

  void Commit();

 private:
  SqliteDatabase& database_;
  bool nested_;
  bool open_ = true;
};

}  // namespace platform::local
