// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/local/engine/select_query.h"
#include "platform/local/engine/sql_token.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {

// The user databases' list query that the program sends.
struct ListDatabasesStatement {};

// FILE = n: the set at that position of the backup file, from 1.
using SetPosition = int;

struct FileListStatement {
  std::string backupPath;
  SetPosition position = 1;
};

// RESTORE HEADERONLY: every set of the file, or the one FILE = n names.
struct HeaderOnlyStatement {
  std::string backupPath;
  std::optional<SetPosition> position;
};

struct CreateDatabaseStatement {
  std::string name;
};

struct DropDatabaseStatement {
  std::string name;
};

// STATS [= n]: a progress message each time another n percent is done.
using StatsStep = std::optional<int>;

struct BackupStatement {
  std::string database;
  bool log = false;                 // BACKUP LOG
  bool differential = false;        // WITH DIFFERENTIAL
  std::string device;               // a backup device's logical name, or
  std::optional<std::string> disk;  // TO DISK = 'path'
  bool replaceSets = false;         // INIT (or FORMAT); NOINIT appends
  bool checksum = false;
  StatsStep stats;
};

struct FileMove {
  std::string logicalName;
  std::string target;
};

struct RestoreStatement {
  std::string database;
  std::string backupPath;
  SetPosition position = 1;
  std::vector<FileMove> moves;
  bool replace = false;
  StatsStep stats;
};

// RESTORE VERIFYONLY: the set at `position` (FILE = n) read and checked as a restore would.
struct VerifyStatement {
  std::string backupPath;
  std::vector<FileMove> moves;
  bool checksum = false;
  SetPosition position = 1;
  StatsStep stats;
};

// A stored procedure with its positional arguments (nullopt for NULL).
struct ProcedureCall {
  std::string name;
  std::vector<std::optional<std::string>> arguments;
};

struct UseStatement {
  std::string database;
};

// SET option value (ON, OFF, a number or a word), or SET TRANSACTION ISOLATION LEVEL ...
struct SetStatement {
  std::string option;               // upper-cased; "TRANSACTION ISOLATION LEVEL" for the level
  std::vector<std::string> others;  // SET A, B, C ON: the options after the first
  std::string value;                // upper-cased, the level's words joined by a space
};

struct TransactionStatement {
  enum class Kind { kBegin, kCommit, kRollback };
  Kind kind;
};

// IF condition: the statement after it runs when it holds (the one after ELSE when not).
struct IfStatement {
  SelectQuery test;  // SELECT 1 WHERE condition
};

// Any other SELECT: constants, the server's variables and functions, the catalogue's views.
struct SelectStatement {
  SelectQuery query;
};

using SqlStatement = std::variant<ListDatabasesStatement, FileListStatement, HeaderOnlyStatement,
                                  CreateDatabaseStatement, DropDatabaseStatement, BackupStatement,
                                  RestoreStatement, VerifyStatement, ProcedureCall, UseStatement,
                                  SetStatement, TransactionStatement, SelectStatement, IfStatement>;

// Recognises one statement; anything else raises the server's syntax error. A procedure may be
// named without EXEC only when it comes first in its batch.
SqlStatement ParseStatement(const std::vector<SqlToken>& tokens, bool firstInBatch = true);

// A batch the server cannot read: the error, and the line of the statement it stands in.
struct UnreadableBatch {
  ServerError error;
  int line;
};

struct BatchStatement {
  // The IF (its place in the batch) a statement depends on, and the outcome it runs on.
  struct Guard {
    std::size_t condition;
    bool when;
  };
  SqlStatement statement;
  int line;  // where it starts in the batch
  std::optional<Guard> guard;
};

// Splits a batch into its statements, as the server does: at ";" and where a word that begins a
// statement stands outside parentheses; IF's condition guards the one statement after it, ELSE
// the one after that. The whole batch is read before any of it runs: a
// syntax error anywhere raises the server's error, with the line where it stands.
std::vector<BatchStatement> ParseBatch(const std::vector<SqlToken>& tokens);

}  // namespace platform::local
