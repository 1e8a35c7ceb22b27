// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "scripts/script_error.h"

namespace scripts {

// Where a value stands once the interpreter has read its line and the client has split it.
enum class ValuePlace {
  kBare,    // bare in SQL and on the command line: the database name, the login's password
  kQuoted,  // in a quoted SQL text inside the double-quoted statement: paths, logical names
  kServer,  // bare after the client's -S: the server's name
};

// A value bound for a script line or a statement, and what it is called in a refusal.
struct ScriptValue {
  std::string role;
  std::string text;
  ValuePlace place = ValuePlace::kQuoted;
  std::size_t maxLength = 0;  // in characters; of a quoted value only when it is not 0
  bool secret = false;        // never quoted back, not even a character of it
  // Blanks at the ends are dropped before the value is checked and used: the database name and
  // the server setting are read that way everywhere else too.
  // Any other value reaches the server exactly as it is, so blanks at its ends are refused.
  bool trimmed = false;
  // Bare among a procedure's arguments, where NULL and DEFAULT, in any letter case, are keywords:
  // the login would be created without that password.
  bool procedureArgument = false;
};

ScriptValue DatabaseNameValue(std::string name);
ScriptValue BackupPathValue(std::string path);
ScriptValue DataLogicalNameValue(std::string name);
ScriptValue LogLogicalNameValue(std::string name);
ScriptValue ProgramFilesValue(std::string folder);
ScriptValue AppLoginPasswordValue(std::string password);
ScriptValue ServerNameValue(std::string name);
ScriptValue DataFolderValue(std::string folder);
// The file the restore copies the existing database into first.
ScriptValue SafetyCopyPathValue(std::string path);
// The database name a backup's header gives, shown in the console inside double quotes.
ScriptValue BackupDatabaseNameValue(std::string name);

// A value that cannot be carried by its place; the message names its role and what it may not
// hold.
class ScriptValueRefused : public ScriptError {
 public:
  using ScriptError::ScriptError;
};

// The one gate for every value that reaches a script line or a statement. Nothing a value holds
// may end its line, its double-quoted span or its SQL text, whatever is read from a backup or
// typed:
// - no control character anywhere (below 32, DEL, C1): a line break would start a new command;
// - no '"': it would close the span, after which & | < > are the interpreter's operators;
// - only characters the scripts' code page holds: none is turned into "?" or a look-alike;
// - a quoted value does not end in "\": before a '"' the client would take "\"" for a quote;
//   inside it "'" and "%" are doubled on insertion (QuotedForSql, EscapedForBatch), and
//   "^", "&", "|", "<", ">", "!" are literal within the double quotes;
// - no blank at either end, unless the value is one that is trimmed: what the gate checks is
//   what the script carries, never a text the insertion changes;
// - a quoted value with a maxLength (a logical name) has 1 to maxLength characters;
// - a bare value keeps the name rule: 1 to maxLength characters (once trimmed, when it is
//   trimmed), the first a letter or "_", the others letters, digits, "_", "@", "#" or "$",
//   letters being those of the code page (ASCII and accented alike);
// - a procedure argument is neither NULL nor DEFAULT, in any letter case;
// - a server's name is 1 to maxLength ASCII letters, digits, "_", "-", ".", "$" and at most one
//   "\" between a computer's and an instance's name, the first a letter, digit or "_": the
//   client would take a leading "-" for an option; then, optionally, "," and a port of 1 to
//   65535 in digits alone ("COMPUTADOR\SQLEXPRESS,1433"), as clients write it.
// Returns why the value is refused, or nullopt.
std::optional<std::string> RefusalOf(const ScriptValue& value, const common::CodePage& codePage);

// Raises ScriptValueRefused for the first refused value.
void CheckScriptValues(const std::vector<ScriptValue>& values, const common::CodePage& codePage);

// master, model, msdb and tempdb, in any letter case, blanks around them ignored.
bool IsSystemDatabase(std::string_view name);
// The warning for a system database that an operation would replace or drop.
std::string SystemDatabaseRefusal(std::string_view name);

// Doubles every single quote, for a value that lands inside a quoted SQL text.
std::string QuotedForSql(std::string_view value);

// Doubles every "%", for a value written into a batch file, so the interpreter passes it on.
std::string EscapedForBatch(std::string_view value);

}  // namespace scripts
