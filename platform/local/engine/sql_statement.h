// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/local/engine/sql_token.h"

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

// IF SUSER_SID('name') IS NULL EXEC ... (a login) or IF USER_ID('name') IS NULL EXEC ... (a user
// of the current database): the call runs only when there is none of that name.
struct IfAbsentStatement {
  enum class Of { kLogin, kUser };
  Of of = Of::kLogin;
  std::string name;
  ProcedureCall call;
};

using SqlStatement =
    std::variant<ListDatabasesStatement, FileListStatement, HeaderOnlyStatement,
                 CreateDatabaseStatement, DropDatabaseStatement, BackupStatement, RestoreStatement,
                 VerifyStatement, ProcedureCall, IfAbsentStatement>;

// Recognises one statement; anything else raises the server's syntax error.
SqlStatement ParseStatement(const std::vector<SqlToken>& tokens);

}  // namespace platform::local
