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

struct BackupStatement {
  std::string database;
  std::string device;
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
};

// A stored procedure with its positional arguments (nullopt for NULL).
struct ProcedureCall {
  std::string name;
  std::vector<std::optional<std::string>> arguments;
};

using SqlStatement =
    std::variant<ListDatabasesStatement, FileListStatement, CreateDatabaseStatement,
                 DropDatabaseStatement, BackupStatement, RestoreStatement, ProcedureCall>;

// Recognises one statement; anything else raises the server's syntax error.
SqlStatement ParseStatement(const std::vector<SqlToken>& tokens);

}  // namespace platform::local
