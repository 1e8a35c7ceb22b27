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

struct FileListStatement {
  std::string backupPath;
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
  std::vector<FileMove> moves;
  bool replace = false;
  StatsStep stats;
};

// RESTORE VERIFYONLY: the set at `position` (FILE = n) read and checked as a restore would.
struct VerifyStatement {
  std::string backupPath;
  std::vector<FileMove> moves;
  bool checksum = false;
  int position = 1;
  StatsStep stats;
};

// A stored procedure with its positional arguments (nullopt for NULL).
struct ProcedureCall {
  std::string name;
  std::vector<std::optional<std::string>> arguments;
};

using SqlStatement = std::variant<ListDatabasesStatement, FileListStatement,
                                  CreateDatabaseStatement, DropDatabaseStatement, BackupStatement,
                                  RestoreStatement, VerifyStatement, ProcedureCall>;

// Recognises one statement; anything else raises the server's syntax error.
SqlStatement ParseStatement(const std::vector<SqlToken>& tokens);

}  // namespace platform::local
