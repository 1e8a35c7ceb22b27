// SPDX-License-Identifier: MIT
#include "platform/local/engine/sql_statement.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "common/text.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {

namespace {

using Kind = SqlToken::Kind;

// Turns the tokens of one statement into the matching statement struct, reading forward without
// ever going back. Statement picks the form by the leading word, the method for that form reads
// its parts in order, and Finish insists that nothing is left over. They all share the cursor at_:
// the Accept methods move it only when the token matches, and the Expect methods throw when it
// does not. Keywords match only bare words, so the same text in quotes or brackets is a name or a
// string.
constexpr std::string_view kListQuery =
    "SELECT CATALOG_NAME = NAME, DESCRIPTION = CONVERT(NVARCHAR(1),NULL) "
    "FROM MASTER.DBO.SYSDATABASES WHERE NAME NOT IN ('MASTER','MODEL','MSDB','TEMPDB') "
    "ORDER BY NAME";

constexpr std::size_t kLongestName = 128;

// Statements the stand-in does not run; they are not taken for procedure names.
constexpr std::array<std::string_view, 14> kReservedWords = {
    "SELECT",  "INSERT", "UPDATE", "DELETE", "ALTER", "USE",   "GRANT",
    "DECLARE", "SET",    "IF",     "WHILE",  "BEGIN", "PRINT", "TRUNCATE"};

// The kind must agree, so [NAME] does not match NAME. Letter case is ignored even inside strings,
// so 'master' matches 'MASTER'.
bool SameToken(const SqlToken& left, const SqlToken& right) {
  return left.kind == right.kind && common::EqualsIgnoringAsciiCase(left.value, right.value);
}

// Words that begin a statement: one ends the statement before it.
constexpr std::array<std::string_view, 31> kStatementWords = {
    "SELECT", "INSERT",  "UPDATE", "DELETE",  "ALTER",  "USE",        "GRANT",  "DECLARE",
    "SET",    "IF",      "WHILE",  "BEGIN",   "PRINT",  "TRUNCATE",   "CREATE", "DROP",
    "BACKUP", "RESTORE", "EXEC",   "EXECUTE", "COMMIT", "ROLLBACK",   "SAVE",   "RAISERROR",
    "DBCC",   "WAITFOR", "RETURN", "REVOKE",  "DENY",   "CHECKPOINT", "ELSE"};

bool IsStatementWord(const SqlToken& token) {
  if (token.kind != Kind::kWord) return false;
  return std::any_of(kStatementWords.begin(), kStatementWords.end(), [&](std::string_view word) {
    return common::EqualsIgnoringAsciiCase(token.value, word);
  });
}

class Parser : SqlTokenCursor {
 public:
  Parser(const std::vector<SqlToken>& tokens, bool firstInBatch)
      : SqlTokenCursor(tokens), firstInBatch_(firstInBatch) {}

  SqlStatement Statement() {
    if (tokens_.empty()) throw errors::SyntaxNear("");
    if (IsWord("SELECT")) return Select();
    if (Accept("USE")) return Finish(UseStatement{Name()});
    if (IsWord("IF")) return Condition();
    if (Accept("SET")) return Set();
    if (Accept("BEGIN")) return Transaction(TransactionStatement::Kind::kBegin, true);
    if (Accept("COMMIT")) return Transaction(TransactionStatement::Kind::kCommit, false);
    if (Accept("ROLLBACK")) return Transaction(TransactionStatement::Kind::kRollback, false);
    if (Accept("RESTORE")) {
      if (Accept("FILELISTONLY")) return FileList();
      if (Accept("HEADERONLY")) return HeaderOnly();
      if (Accept("VERIFYONLY")) return Verify();
      return Restore();
    }
    if (Accept("CREATE")) return Finish(CreateDatabaseStatement{DatabaseName()});
    if (Accept("DROP")) return Finish(DropDatabaseStatement{DatabaseName()});
    if (Accept("BACKUP")) return Backup();
    if (Accept("EXEC") || Accept("EXECUTE")) return Procedure();
    if (firstInBatch_ && tokens_.front().kind == Kind::kWord &&
        !IsReserved(tokens_.front().value)) {
      return Procedure();
    }
    throw Unexpected();
  }

 private:
  // The program's list query runs on the catalogue's name index; any other SELECT is read by
  // the engine's grammar.
  SqlStatement Select() {
    const std::vector<SqlToken> expected = Tokenize(std::string(kListQuery), {});
    const bool listQuery =
        tokens_.size() - (tokens_.back().value == ";" ? 1 : 0) == expected.size() &&
        std::equal(expected.begin(), expected.end(), tokens_.begin(), SameToken);
    if (listQuery) return ListDatabasesStatement{};
    return SelectStatement{ParseSelect(tokens_)};
  }

  // IF's condition, read as the WHERE of a SELECT of nothing: true when it gives a row.
  SqlStatement Condition() {
    if (tokens_.size() < 2) throw Unexpected();
    std::vector<SqlToken> select = {{Kind::kWord, "SELECT", tokens_[0].line},
                                    {Kind::kNumber, "1", tokens_[0].line},
                                    {Kind::kWord, "WHERE", tokens_[0].line}};
    select.insert(select.end(), tokens_.begin() + 1, tokens_.end());
    return IfStatement{ParseSelect(select)};
  }

  SqlStatement Set() {
    SetStatement set;
    if (Accept("TRANSACTION")) {
      Expect("ISOLATION");
      Expect("LEVEL");
      set.option = "TRANSACTION ISOLATION LEVEL";
      while (!AtEnd() && Current().kind == Kind::kWord) {
        if (!set.value.empty()) set.value += " ";
        set.value += common::UpperCase(tokens_[at_++].value);
      }
      return Finish(std::move(set));
    }
    // SET ANSI_NULLS, QUOTED_IDENTIFIER ON sets each option of the list.
    set.option = common::UpperCase(Word());
    while (AcceptSymbol(',')) set.others.push_back(common::UpperCase(Word()));
    const bool negative = AcceptSymbol('-');
    if (AtEnd()) throw Unexpected();
    const SqlToken& value = Current();
    const bool plain = value.kind == Kind::kWord || value.kind == Kind::kNumber ||
                       (value.kind == Kind::kString && !negative);
    if (!plain || (negative && value.kind != Kind::kNumber)) throw Unexpected();
    set.value = (negative ? "-" : "") + common::UpperCase(value.value);
    ++at_;
    return Finish(std::move(set));
  }

  // BEGIN TRAN[SACTION] [name], COMMIT [TRAN[SACTION]|WORK] [name], ROLLBACK likewise.
  SqlStatement Transaction(TransactionStatement::Kind kind, bool needsWord) {
    const bool word = Accept("TRAN") || Accept("TRANSACTION") || (!needsWord && Accept("WORK"));
    if (needsWord && !word) throw Unexpected();
    if (word && !AtEnd() && !IsSymbol(';')) Name();
    return Finish(TransactionStatement{kind});
  }

  std::string Word() {
    if (AtEnd() || Current().kind != Kind::kWord) throw Unexpected();
    return tokens_[at_++].value;
  }

  SqlStatement FileList() {
    FileListStatement list{DiskPath()};
    WithOptions([&] { list.position = PositionOption("RESTORE"); });
    return Finish(std::move(list));
  }

  SqlStatement HeaderOnly() {
    HeaderOnlyStatement header{DiskPath(), std::nullopt};
    WithOptions([&] { header.position = PositionOption("RESTORE"); });
    return Finish(std::move(header));
  }

  // FILE = n, the only option of the statements that read one set's header.
  SetPosition PositionOption(const std::string& statement) {
    if (!Accept("FILE")) throw UnknownOption(statement);
    return Position();
  }

  SetPosition Position() {
    ExpectSymbol('=');
    return Number();
  }

  SqlStatement Restore() {
    RestoreStatement restore;
    restore.database = DatabaseName();
    restore.backupPath = DiskPath();
    // Options come in any order and may repeat: each MOVE adds to the list, while a later STATS
    // replaces an earlier one.
    WithOptions([&] { RestoreOption(restore); });
    return Finish(std::move(restore));
  }

  void RestoreOption(RestoreStatement& restore) {
    if (Accept("REPLACE")) {
      restore.replace = true;
    } else if (Accept("FILE")) {
      restore.position = Position();
    } else if (Accept("MOVE")) {
      restore.moves.push_back(Move());
    } else if (Accept("STATS")) {
      restore.stats = Stats();
    } else {
      throw UnknownOption("RESTORE");
    }
  }

  SqlStatement Verify() {
    VerifyStatement verify;
    verify.backupPath = DiskPath();
    WithOptions([&] { VerifyOption(verify); });
    return Finish(std::move(verify));
  }

  void VerifyOption(VerifyStatement& verify) {
    if (Accept("MOVE")) {
      verify.moves.push_back(Move());
    } else if (Accept("CHECKSUM")) {
      verify.checksum = true;
    } else if (Accept("FILE")) {
      verify.position = Position();
    } else if (Accept("STATS")) {
      verify.stats = Stats();
    } else {
      throw UnknownOption("RESTORE");
    }
  }

  FileMove Move() {
    FileMove move;
    move.logicalName = StringLiteral();
    Expect("TO");
    move.target = StringLiteral();
    return move;
  }

  // STATS alone reports every 10 percent.
  int Stats() {
    if (!AcceptSymbol('=')) return 10;
    return Number();
  }

  int Number() {
    if (AtEnd() || Current().kind != Kind::kNumber) throw Unexpected();
    const std::string& digits = tokens_[at_].value;
    // The scanner keeps letters that follow digits in the same token, so "10MB" arrives here as a
    // number and must be refused. At most nine digits are taken: 999999999 still fits an int, so
    // std::stoi cannot overflow.
    const bool plain = digits.size() <= 9 && std::all_of(digits.begin(), digits.end(), [](char c) {
                         return c >= '0' && c <= '9';
                       });
    if (!plain) throw Unexpected();
    ++at_;
    return std::stoi(digits);
  }

  SqlStatement Backup() {
    BackupStatement backup;
    backup.log = Accept("LOG");
    backup.database = backup.log ? Name() : DatabaseName();
    Expect("TO");
    if (Accept("DISK")) {
      ExpectSymbol('=');
      backup.disk = StringLiteral();
    } else {
      backup.device = Name();
    }
    WithOptions([&] { BackupOption(backup); });
    return Finish(std::move(backup));
  }

  void BackupOption(BackupStatement& backup) {
    if (Accept("INIT") || Accept("FORMAT")) {
      backup.replaceSets = true;
    } else if (Accept("NOINIT")) {
      backup.replaceSets = false;
    } else if (Accept("CHECKSUM")) {
      backup.checksum = true;
    } else if (!backup.log && Accept("DIFFERENTIAL")) {
      backup.differential = true;
    } else if (Accept("STATS")) {
      backup.stats = Stats();
    } else {
      throw UnknownOption("BACKUP");
    }
  }

  SqlStatement Procedure() {
    ProcedureCall call;
    call.name = Name();
    // A call may have no arguments at all, but after a comma another one must follow, so "p 1," is
    // an error.
    if (!AtEnd() && !IsSymbol(';')) {
      do {
        call.arguments.push_back(Argument());
      } while (AcceptSymbol(','));
    }
    return Finish(std::move(call));
  }

  // Words, names, strings and numbers all become plain text, so 5 and '5' arrive alike. A symbol
  // is refused, and with it a signed number such as -5.
  std::optional<std::string> Argument() {
    if (AtEnd()) throw Unexpected();
    const SqlToken& token = Current();
    const bool plain = token.kind != Kind::kSymbol;
    if (!plain) throw Unexpected();
    ++at_;
    // Only the bare word means NULL; 'NULL' in quotes stays a four-letter text.
    if (token.kind == Kind::kWord && common::EqualsIgnoringAsciiCase(token.value, "NULL")) {
      return std::nullopt;
    }
    return token.value;
  }

  std::string DiskPath() {
    Expect("FROM");
    Expect("DISK");
    ExpectSymbol('=');
    return StringLiteral();
  }

  std::string DatabaseName() {
    Expect("DATABASE");
    return Name();
  }

  std::string Name() {
    if (AtEnd()) throw Unexpected();
    const SqlToken& token = Current();
    const bool isName = token.kind == Kind::kWord || token.kind == Kind::kBracketed ||
                        token.kind == Kind::kQuotedName;
    if (!isName) throw Unexpected();
    // Brackets or quotes with nothing between them reach this point as an empty name and get an
    // error of their own.
    if (token.value.empty()) throw errors::EmptyName();
    // A name of exactly 128 bytes still passes. The cursor moves on only after all the checks.
    if (token.value.size() > kLongestName) throw errors::IdentifierTooLong(token.value);
    ++at_;
    return token.value;
  }

  std::string StringLiteral() {
    if (AtEnd() || Current().kind != Kind::kString) throw Unexpected();
    return tokens_[at_++].value;
  }

  // Every form ends here. One semicolon is allowed, and anything after it is an error, so a second
  // statement in the same text is refused, not ignored.
  template <typename T>
  SqlStatement Finish(T statement) {
    AcceptSymbol(';');
    if (!AtEnd()) throw Unexpected();
    return statement;
  }

  // WITH and its options, separated by commas; readOption takes one. Nothing without WITH.
  template <typename ReadOption>
  void WithOptions(const ReadOption& readOption) {
    if (!Accept("WITH")) return;
    // The body runs before the first test for a comma, so WITH needs at least one option after it.
    do {
      readOption();
    } while (AcceptSymbol(','));
  }

  static bool IsReserved(const std::string& word) {
    for (std::string_view reserved : kReservedWords) {
      if (common::EqualsIgnoringAsciiCase(word, reserved)) return true;
    }
    return false;
  }

  // A word where an option goes that the server does not know; anything else is a syntax error.
  ServerError UnknownOption(const std::string& statement) const {
    if (AtEnd() || Current().kind != Kind::kWord) return Unexpected();
    return errors::UnknownOption(Current().value, statement);
  }

  bool firstInBatch_;
};

// Where each statement of the batch begins and ends.
std::vector<std::vector<SqlToken>> StatementsOf(const std::vector<SqlToken>& tokens) {
  std::vector<std::vector<SqlToken>> statements;
  int depth = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const SqlToken& token = tokens[i];
    const bool symbol = token.kind == Kind::kSymbol;
    if (symbol && token.value == "(") ++depth;
    if (symbol && token.value == ")") --depth;
    const bool starts =
        statements.empty() || (depth == 0 && IsStatementWord(token) && !statements.back().empty());
    if (starts) statements.emplace_back();
    statements.back().push_back(token);
    if (symbol && token.value == ";" && depth == 0) statements.emplace_back();
  }
  if (!statements.empty() && statements.back().empty()) statements.pop_back();
  return statements;
}

}  // namespace

SqlStatement ParseStatement(const std::vector<SqlToken>& tokens, bool firstInBatch) {
  return Parser(tokens, firstInBatch).Statement();
}

std::vector<BatchStatement> ParseBatch(const std::vector<SqlToken>& tokens) {
  if (tokens.empty()) return {};
  std::vector<BatchStatement> batch;
  std::optional<std::size_t> awaitingStatement;  // an IF whose statement comes next
  std::optional<std::size_t> awaitingElse;       // an IF whose ELSE statement comes next
  std::optional<std::size_t> mayTakeElse;        // an IF whose statement just ended
  for (const std::vector<SqlToken>& statement : StatementsOf(tokens)) {
    const bool empty =
        statement.size() == 1 && statement[0].value == ";" && statement[0].kind == Kind::kSymbol;
    if (empty) continue;
    const SqlToken& first = statement.front();
    try {
      if (first.kind == Kind::kWord && common::EqualsIgnoringAsciiCase(first.value, "ELSE")) {
        if (!mayTakeElse || statement.size() > 1) throw errors::SyntaxNear(first.value);
        awaitingElse = std::exchange(mayTakeElse, std::nullopt);
        continue;
      }
      BatchStatement parsed{ParseStatement(statement, batch.empty()), first.line, std::nullopt};
      mayTakeElse.reset();
      if (awaitingStatement) {
        parsed.guard = BatchStatement::Guard{*awaitingStatement, true};
        mayTakeElse = std::exchange(awaitingStatement, std::nullopt);
      } else if (awaitingElse) {
        parsed.guard = BatchStatement::Guard{*std::exchange(awaitingElse, std::nullopt), false};
      }
      if (std::holds_alternative<IfStatement>(parsed.statement)) awaitingStatement = batch.size();
      batch.push_back(std::move(parsed));
    } catch (const ServerError& error) {
      throw UnreadableBatch{error, first.line};
    }
  }
  if (awaitingStatement || awaitingElse) {
    throw UnreadableBatch{errors::SyntaxNear(tokens.back().value), tokens.back().line};
  }
  return batch;
}

}  // namespace platform::local
