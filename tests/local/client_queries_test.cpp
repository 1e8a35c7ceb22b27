// SPDX-License-Identifier: MIT
// What clients other than the program send, answered by the engine as the server of each version
// does: constant selects, the server's variables and functions, read-only catalogue queries,
// batches of several statements, SET options, transactions and the version's message texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/local/engine/local_server.h"
#include "platform/local/storage/server_identity.h"
#include "storage_fixture.h"
#include "temporary_instance.h"

namespace {

using platform::local::BatchReply;
using platform::local::LocalServer;
using platform::local::SqlType;
using Row = std::vector<std::optional<std::string>>;

// These strings are both the value put in UTILBD_SERVER_VERSION and the test parameter, so the
// tests choose their expectations by comparing with them.
constexpr const char* k2000 = "8.00.2039";
constexpr const char* k2019 = "15.0.2000.5";

// A fresh instance playing the version the test is given.
class VersionedInstance : public testing::TestWithParam<const char*> {
 protected:
  // The parameter is a const char*, and == between two of those compares addresses; the
  // std::string makes it a comparison of text.
  bool Plays2000() const { return std::string(GetParam()) == k2000; }
  LocalServer& Server() { return instance_->Server(); }

  BatchReply Batch(const std::string& text) { return Server().RunBatch(text, {}); }

  // The number of each statement's first error (0 for none).
  std::vector<int> Errors(const std::string& text) {
    // One entry per outcome, so comparing the whole vector checks how many statements ran as well
    // as how each ended. A batch refused for its syntax gives a single entry, and a statement
    // skipped by IF gives none.
    std::vector<int> numbers;
    for (const auto& outcome : Batch(text).statements) {
      numbers.push_back(outcome.error ? outcome.error->Number() : 0);
    }
    return numbers;
  }

  bool LoginExists(const std::string& login) {
    // The login is placed between the quotes as it is, so it must not contain one. The table is
    // qualified with master, so the answer doesn't depend on the session's current database.
    const auto rows =
        Batch("SELECT name FROM master..syslogins WHERE name = '" + login + "'").statements;
    return !rows.at(0).reply.rows.rows.empty();
  }

  // Declared before the instance so that the version is already set when the engine starts.
  test::ScopedVariable version_{"UTILBD_SERVER_VERSION", GetParam()};
  // Held by pointer so that a test can end the connection early with reset().
  std::unique_ptr<test::TemporaryInstance> instance_ = std::make_unique<test::TemporaryInstance>();
};

// What a statement must answer. An unnamed column has the name "", only the first row is compared
// cell by cell, and rows gives how many there must be in total.
struct QueryCase {
  const char* statement;
  std::vector<std::string> columns;
  Row firstRow;
  std::size_t rows;
  int errorOn2000;  // 0: answered as the later versions answer it
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing case would be shown as raw bytes.
void PrintTo(const QueryCase& c, std::ostream* out) {
  *out << c.statement;
}

// The expectations rest on a fresh instance of six databases: master, tempdb, model and msdb as 1
// to 4, then Vendas as 5 and estoque as 6. For example, LIKE 'M%' finds master, model and msdb
// whatever their case, NOT dbid IN (3) removes model, and ORDER BY 2 puts master first of the two
// left. Leaving out the four system names gives the count of 2. The cases marked 208 read sys.
// views, which 2000 doesn't have.
const QueryCase kQueries[] = {
    {"SELECT 1", {""}, {"1"}, 1, 0},
    {"select 1 AS one, 'a' b, N'x' + 'y' [c d], total = 2 * 3 - 1",
     {"one", "b", "c d", "total"},
     {"1", "a", "xy", "5"},
     1,
     0},
    {"SELECT @@TRANCOUNT, @@SPID, DB_NAME(), @@SERVICENAME",
     {"", "", "", ""},
     {"0", "51", "master", "MSSQLSERVER"},
     1,
     0},
    {"SELECT SERVERPROPERTY('ProductVersion') AS v, SERVERPROPERTY('nada') n",
     {"v", "n"},
     {std::nullopt, std::nullopt},
     1,
     0},
    {"SELECT name FROM master..sysdatabases WHERE dbid = 1", {"name"}, {"master"}, 1, 0},
    {"SELECT TOP 2 name FROM master.dbo.sysdatabases ORDER BY name DESC",
     {"name"},
     {"Vendas"},
     2,
     0},
    {"select NAME, DBID from sysdatabases where name like 'M%' and not dbid in (3) order by 2",
     {"name", "dbid"},
     {"master", "1"},
     2,
     0},
    {"SELECT COUNT(*) FROM sysdatabases WHERE name NOT IN ('MASTER','MODEL','MSDB','TEMPDB')",
     {""},
     {"2"},
     1,
     0},
    {"SELECT name, fileid FROM sysaltfiles WHERE dbid = 5 ORDER BY fileid DESC",
     {"name", "fileid"},
     {"Vendas_Log", "2"},
     2,
     0},
    {"SELECT DB_NAME(dbid) AS d FROM master..sysaltfiles WHERE fileid = 2 AND dbid = 6",
     {"d"},
     {"estoque"},
     1,
     0},
    {"SELECT DB_NAME(DATABASE_ID) AS d FROM SYS.MASTER_FILES WHERE file_id = 1 AND database_id = 4",
     {"d"},
     {"msdb"},
     1,
     208},
    {"SELECT USER_ID('dbo') AS u, SUSER_SID('nada') AS s, SUSER_SID('sa') AS sa",
     {"u", "s", "sa"},
     {"1", std::nullopt, "0x01"},
     1,
     0},
    {"SELECT loginname, dbname FROM syslogins WHERE sysadmin = 1",
     {"loginname", "dbname"},
     {"sa", "master"},
     1,
     0},
    {"SELECT name, state_desc FROM sys.databases WHERE database_id = 2",
     {"name", "state_desc"},
     {"tempdb", "ONLINE"},
     1,
     208},
    {"SELECT type_desc, name FROM sys.master_files WHERE database_id = 5 AND file_id = 1",
     {"type_desc", "name"},
     {"ROWS", "Vendas_Data"},
     1,
     208},
    {"SELECT name, type_desc FROM sys.server_principals",
     {"name", "type_desc"},
     {"sa", "SQL_LOGIN"},
     1,
     208},
};

// Its parameter is a pair of version and query, so it can't derive from VersionedInstance, whose
// parameter is the version alone; the test builds its own instance.
class ClientQueries : public testing::TestWithParam<std::tuple<const char*, QueryCase>> {};

TEST_P(ClientQueries, AreAnsweredOverTheCatalogueWithTheServersColumns) {
  const auto& [version, c] = GetParam();
  test::ScopedVariable variable("UTILBD_SERVER_VERSION", version);
  test::TemporaryInstance instance;
  const BatchReply reply = instance.Server().RunBatch(c.statement, {});
  ASSERT_EQ(reply.statements.size(), 1u);
  const auto& outcome = reply.statements[0];
  // Both conditions are needed: the later version must answer every case, and 2000 those marked 0.
  const bool refused = std::string(version) == k2000 && c.errorOn2000 != 0;
  if (refused) {
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->Number(), c.errorOn2000);
    return;
  }
  // The streamed text is evaluated only when the assertion fails, that is, when there is an error
  // to dereference.
  ASSERT_FALSE(outcome.error) << outcome.error->what();
  EXPECT_EQ(outcome.reply.rows.columns, c.columns);
  ASSERT_EQ(outcome.reply.rows.rows.size(), c.rows);
  EXPECT_EQ(outcome.reply.types.size(), c.columns.size());
  Row expected = c.firstRow;
  // The table can't hold a value that changes with the version, so its first cell is a placeholder
  // filled in here. The second cell stays null, as 'nada' is no server property.
  if (std::string(c.statement).find("ProductVersion") != std::string::npos) expected[0] = version;
  EXPECT_EQ(outcome.reply.rows.rows[0], expected);
}

// Every query is run under both versions: 16 queries make 32 tests, of which the four marked 208
// on 2000 end at the refusal.
INSTANTIATE_TEST_SUITE_P(Versions, ClientQueries,
                         testing::Combine(testing::Values(k2000, k2019),
                                          testing::ValuesIn(kQueries)));

// Adds nothing to its base; it gives these tests a suite name of their own to be instantiated
// under.
class EngineSession : public VersionedInstance {};

TEST_P(EngineSession, AtAtVersionIsThatVersionsWholeText) {
  const auto row = Batch("SELECT @@VERSION").statements.at(0).reply.rows.rows.at(0);
  const std::string expected =
      Plays2000() ? "Microsoft SQL Server  2000 - 8.00.2039 (Intel X86) \n\tMay  3 2005 23:18:38 "
                    "\n\tCopyright (c) 1988-2003 Microsoft Corporation\n\tDesktop Engine on "
                    "Windows NT 5.1 (Build 2600: Service Pack 3)\n"
                  : "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) \n\tSep 24 2019 13:48:23 "
                    "\n\tCopyright (C) 2019 Microsoft Corporation\n\tExpress Edition (64-bit) on "
                    "Windows 10 Pro 10.0 <X64> (Build 19045: ) (Hypervisor)\n";
  // Compared whole, so the double space before 2000, the tabs and the closing line break all
  // count.
  EXPECT_EQ(row.at(0), expected);
}

TEST_P(EngineSession, ColumnsHaveTheServersTypes) {
  const auto reply =
      Batch("SELECT @@SPID, name, dbid, sid FROM sysdatabases WHERE dbid = 1").statements.at(0);
  ASSERT_EQ(reply.reply.types.size(), 4u);
  EXPECT_EQ(reply.reply.types[0].kind, SqlType::Kind::kSmallInt);
  EXPECT_EQ(reply.reply.types[1].kind, SqlType::Kind::kNVarChar);
  // The size is in characters, not bytes: this is sysname, which is nvarchar(128).
  EXPECT_EQ(reply.reply.types[1].size, 128);
  EXPECT_EQ(reply.reply.types[2].kind, SqlType::Kind::kSmallInt);
  EXPECT_EQ(reply.reply.types[3].kind, SqlType::Kind::kVarBinary);
  // Rows carry every value as text, so a binary one arrives as its hexadecimal form with the 0x
  // prefix.
  EXPECT_EQ(reply.reply.rows.rows.at(0).at(3), "0x01");
  // 2000's system tables keep file names in nchar; the later views in nvarchar.
  const auto files = Batch("SELECT filename FROM master..sysfiles WHERE fileid = 1").statements;
  EXPECT_EQ(files.at(0).reply.types.at(0).kind,
            Plays2000() ? SqlType::Kind::kNChar : SqlType::Kind::kNVarChar);
}

TEST_P(EngineSession, SystemTablesOfMasterAreSeenFromOtherDatabasesFrom2005On) {
  // The change holds for the session, so every batch below starts in Vendas.
  Server().Use("Vendas");
  // An unqualified name is looked up in the current database. 2000 finds no sysdatabases in Vendas
  // and answers 208, while the qualified name on the next line works in both versions.
  EXPECT_EQ(Errors("SELECT name FROM sysdatabases"), (std::vector<int>{Plays2000() ? 208 : 0}));
  EXPECT_EQ(Errors("SELECT name FROM master..sysdatabases"), (std::vector<int>{0}));
  EXPECT_EQ(Batch("SELECT DB_NAME()").statements.at(0).reply.rows.rows.at(0).at(0), "Vendas");
  EXPECT_EQ(Errors("SELECT name FROM nada..sysdatabases"), (std::vector<int>{911}));
}

// A query's values are bound, never spliced into SQLite's SQL: a quote in a value stays in it,
// and nothing but a read of the views runs.
TEST_P(EngineSession, NoValueOfAQueryChangesWhatReachesTheCatalogue) {
  // Inside a literal a doubled quote is one quote, so the first value is the single string x' OR
  // 1=1 OR name = 'master, which is no database's name. Pasted unescaped into SQL it would match
  // every row, and the second value would close the statement and start a DELETE.
  const auto quoted = Batch(
      "SELECT name FROM master..sysdatabases WHERE name = 'x'' OR 1=1 OR name = ''master' "
      "OR name = N'y''); DELETE FROM databases; --'");
  ASSERT_FALSE(quoted.statements.at(0).error);
  EXPECT_TRUE(quoted.statements.at(0).reply.rows.rows.empty());
  // Neither this name nor the next belongs to the server's catalogue, so both are refused as
  // unknown objects, just as a misspelt table would be.
  EXPECT_EQ(Errors("SELECT name FROM databases"), (std::vector<int>{208}));
  EXPECT_EQ(Errors("SELECT name FROM temp.view_0"), (std::vector<int>{208}));
  // Still the six databases of a fresh instance, so the DELETE held in the literal did not run.
  EXPECT_EQ(Batch("SELECT COUNT(*) FROM master..sysdatabases").statements[0].reply.rows.rows,
            (std::vector<Row>{{"6"}}));
}

// Names compare and sort in the server's collation: letter case aside, accents apart.
TEST_P(EngineSession, QueriesCompareAndSortNamesAsTheServer) {
  // Ação and ACAO can both be created because accents make them different names. The three
  // statements need no separator between them.
  EXPECT_EQ(Errors("CREATE DATABASE [Ação] CREATE DATABASE ACAO CREATE DATABASE _TESTE"),
            (std::vector<int>{0, 0, 0}));
  const auto same = Batch("SELECT name FROM master..sysdatabases WHERE name = 'acao'");
  // Matches ACAO despite the letter case, and leaves out Ação.
  EXPECT_EQ(same.statements.at(0).reply.rows.rows, (std::vector<Row>{{"ACAO"}}));
  const auto sorted =
      Batch("SELECT name FROM master..sysdatabases WHERE dbid > 4 ORDER BY name DESC");
  // Sorting by bytes would put estoque first here, since lower-case letters have higher codes than
  // capitals, and _TESTE above Vendas. In the collation case doesn't count, Ação comes after ACAO,
  // and the underscore comes before every letter, so it ends up last.
  EXPECT_EQ(sorted.statements.at(0).reply.rows.rows,
            (std::vector<Row>{{"Vendas"}, {"estoque"}, {"Ação"}, {"ACAO"}, {"_TESTE"}}));
}

TEST_P(EngineSession, ABatchRunsEachStatementAndGoesOnAfterAFailure) {
  // A line break, a semicolon or just a space may separate statements. DROP stands on the third
  // line of the batch, which is the line its error must report.
  const BatchReply reply =
      Batch("SELECT 1\nSELECT 2; USE Vendas\nDROP DATABASE Nada\nSELECT DB_NAME() AS d;");
  ASSERT_EQ(reply.statements.size(), 5u);
  EXPECT_EQ(reply.statements[1].reply.rows.rows.at(0).at(0), "2");
  EXPECT_EQ(reply.statements[2].reply.databaseChange->second, "Vendas");
  ASSERT_TRUE(reply.statements[3].error);
  EXPECT_EQ(reply.statements[3].error->Number(), 3701);
  EXPECT_EQ(reply.statements[3].error->Messages().at(0).line, 3);
  // The USE before the failed DROP still holds for the statement after it, and for the session
  // once the batch has ended.
  EXPECT_EQ(reply.statements[4].reply.rows.rows.at(0).at(0), "Vendas");
  EXPECT_EQ(Server().CurrentDatabase(), "Vendas");
}

TEST_P(EngineSession, ABatchWithASyntaxErrorRunsNothing) {
  const BatchReply reply = Batch(
      "EXEC sp_addumpdevice 'disk', 'NovoDEV', 'novo.bak'\nSELECT name\nFROM FROM sysdatabases");
  // A single outcome stands for the whole batch, because it is refused as a whole before its first
  // statement.
  ASSERT_EQ(reply.statements.size(), 1u);
  ASSERT_TRUE(reply.statements[0].error);
  const auto& message = reply.statements[0].error->Messages().at(0);
  EXPECT_EQ(message.number, 170);
  EXPECT_EQ(message.line, 3);
  // 2000 writes the line into the text itself; later versions give it only in the message's line
  // field, checked just above for both.
  EXPECT_EQ(message.text, Plays2000() ? "Line 3: Incorrect syntax near 'FROM'."
                                      : "Incorrect syntax near 'FROM'.");
  // 15012 says that there is no such device, so the sp_addumpdevice ahead of the error was not run
  // either.
  EXPECT_EQ(Errors("EXEC sp_dropdevice 'NovoDEV'"), (std::vector<int>{15012}));
}

// The engine alone tells a procedure call from other statements: a comment before it changes
// nothing, and a statement it does not run is no procedure.
TEST_P(EngineSession, OnlyExecAndALeadingProcedureNameAreProcedureCalls) {
  struct Case {
    const char* batch;
    bool procedure;
  };
  // The flag tells what kind of statement it was, not how it went: both sp_dropdevice calls name a
  // device that was never added and still count as procedures.
  for (const Case& c :
       {Case{"-- nota\n/* outra */ EXEC sp_dropdevice 'NadaDEV'", true},
        Case{"sp_dropdevice 'NadaDEV'", true}, Case{"INSERT INTO t VALUES (1)", false},
        Case{"DECLARE @x INT", false}, Case{"/* nota */ SELECT 1", false}}) {
    const BatchReply reply = Batch(c.batch);
    ASSERT_EQ(reply.statements.size(), 1u) << c.batch;
    EXPECT_EQ(reply.statements[0].procedure, c.procedure) << c.batch;
  }
}

// What FreeTDS sends to end a transaction on a 2000 server, which has no Transaction Manager
// requests: the statement after IF runs when it holds, the one after ELSE when not.
TEST_P(EngineSession, IfRunsTheStatementItsConditionChooses) {
  // With no transaction open the ROLLBACK is skipped and leaves no outcome, so the one 0 belongs
  // to BEGIN TRANSACTION. Had it run, it would have added a 3903.
  EXPECT_EQ(Errors("IF @@TRANCOUNT > 0 ROLLBACK BEGIN TRANSACTION"), (std::vector<int>{0}));
  EXPECT_EQ(Server().TransactionCount(), 1);
  EXPECT_EQ(Errors("IF @@TRANCOUNT > 0 COMMIT"), (std::vector<int>{0}));
  EXPECT_EQ(Server().TransactionCount(), 0);
  // The condition holds because names compare without regard to case. The ELSE branch and the
  // whole second IF are passed over, leaving one outcome out of three SELECTs.
  const BatchReply chosen =
      Batch("IF DB_NAME() = 'MASTER' SELECT 'sim' ELSE SELECT 'não' IF 1 = 0 SELECT 'nunca'");
  ASSERT_EQ(chosen.statements.size(), 1u);
  EXPECT_EQ(chosen.statements[0].reply.rows.rows, (std::vector<Row>{{"sim"}}));
  // The second ELSE belongs to the nearest IF, the one whose condition holds, so neither 1 nor 3
  // is selected.
  const BatchReply other = Batch("IF 1 = 0 SELECT 1 ELSE IF 2 = 2 SELECT 2 ELSE SELECT 3");
  ASSERT_EQ(other.statements.size(), 1u);
  EXPECT_EQ(other.statements[0].reply.rows.rows, (std::vector<Row>{{"2"}}));
  // An IF with nothing to run, and below it an ELSE with no IF before it, are both syntax errors.
  EXPECT_EQ(Errors("IF 1 = 1"), (std::vector<int>{170}));
  EXPECT_EQ(Errors("SELECT 1 ELSE SELECT 2"), (std::vector<int>{170}));
}

TEST_P(EngineSession, MessageTextsAreThoseOfTheVersion) {
  struct Case {
    const char* statement;
    const char* on2000;
    const char* later;
  };
  // Each statement fails in both versions, and only the wording of its first message differs. In
  // the sp_defaultdb case 'sa' is taken as the first parameter, which leaves @defdb without a
  // value.
  const Case cases[] = {
      {"USE Nada",
       "Could not locate entry in sysdatabases for database 'Nada'. No entry found with that "
       "name. Make sure that the name is entered correctly.",
       "Database 'Nada' does not exist. Make sure that the name is entered correctly."},
      {"DROP DATABASE Nada",
       "Cannot drop the database 'Nada', because it does not exist in the system catalog.",
       "Cannot drop the database 'Nada', because it does not exist or you do not have "
       "permission."},
      {"EXEC sp_defaultdb 'sa'",
       "Procedure 'sp_defaultdb' expects parameter '@defdb', which was not supplied.",
       "Procedure or function 'sp_defaultdb' expects parameter '@defdb', which was not "
       "supplied."},
      {"SELECT @@NADA", "Must declare the variable '@@NADA'.",
       "Must declare the scalar variable \"@@NADA\"."},
  };
  for (const Case& c : cases) {
    const auto outcome = Batch(c.statement).statements.at(0);
    ASSERT_TRUE(outcome.error) << c.statement;
    EXPECT_EQ(outcome.error->Messages().at(0).text, Plays2000() ? c.on2000 : c.later);
  }
}

TEST_P(EngineSession, FmtOnlyGivesColumnsWithoutRowsAndRunsNothing) {
  const BatchReply reply = Batch(
      "SET FMTONLY ON SELECT name FROM master..sysdatabases "
      "EXEC sp_addumpdevice 'disk', 'NovoDEV', 'novo.bak' SET FMTONLY OFF");
  ASSERT_EQ(reply.statements.size(), 4u);
  // hasRows means that the statement yields a row set, even an empty one; a client still needs its
  // columns described.
  EXPECT_TRUE(reply.statements[1].reply.hasRows);
  EXPECT_EQ(reply.statements[1].reply.rows.columns, (std::vector<std::string>{"name"}));
  EXPECT_TRUE(reply.statements[1].reply.rows.rows.empty());
  // The EXEC lay between ON and OFF, so it added no device. The query after it shows that OFF took
  // effect, as rows come back again.
  EXPECT_EQ(Errors("EXEC sp_dropdevice 'NovoDEV'"), (std::vector<int>{15012}));
  EXPECT_EQ(Batch("SELECT name FROM master..sysdatabases").statements[0].reply.rows.rows.size(),
            6u);
}

TEST_P(EngineSession, StatementsThatMustRunAloneAreRefusedInATransaction) {
  const std::string file = (instance_->Root() / "v.bak").string();
  // One number per statement, in order. The closing 0 is the ROLLBACK: the four refusals leave the
  // transaction open, or it would answer 3903.
  EXPECT_EQ(Errors("BEGIN TRAN\nCREATE DATABASE Nova\nDROP DATABASE Vendas\n"
                   "BACKUP DATABASE Vendas TO DISK = '" +
                   file + "'\nRESTORE DATABASE Vendas FROM DISK = '" + file + "'\nROLLBACK"),
            (std::vector<int>{0, 226, 574, 3021, 3021, 0}));
  const auto backup = Batch("BEGIN TRAN BACKUP DATABASE Vendas TO DISK = '" + file + "'");
  // The refusal ends with the same closing message as any failed backup, after the 3021 that gives
  // the reason. The transaction opened here stays open until the ROLLBACK below.
  EXPECT_EQ(backup.statements.at(1).error->Messages().back().text,
            "BACKUP DATABASE is terminating abnormally.");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(Errors("ROLLBACK SELECT name FROM sysdatabases WHERE name = 'Vendas'"),
            (std::vector<int>{0, 0}));
  // With IMPLICIT_TRANSACTIONS on, as drivers set it without autocommit, too.
  EXPECT_EQ(Errors("SET IMPLICIT_TRANSACTIONS ON CREATE DATABASE Nova"),
            (std::vector<int>{0, 226}));
  // One SET may list several options before its ON or OFF. The COMMIT then finds nothing to end,
  // so the refused CREATE DATABASE left no transaction behind.
  EXPECT_EQ(Errors("SET ANSI_NULLS, IMPLICIT_TRANSACTIONS OFF SET LOCK_TIMEOUT -1 COMMIT"),
            (std::vector<int>{0, 0, 3902}));
  EXPECT_EQ(Errors("SET IMPLICIT_TRANSACTIONS 1"), (std::vector<int>{170}));
  EXPECT_EQ(Errors("ROLLBACK TRANSACTION"), (std::vector<int>{3903}));
}

TEST_P(EngineSession, RollbackUndoesTheCatalogueChangesOfTheTransaction) {
  const BatchReply devices = Batch(
      "BEGIN TRANSACTION EXEC sp_addumpdevice 'disk', 'NovoDEV', 'novo.bak' "
      "SELECT @@TRANCOUNT ROLLBACK SELECT @@TRANCOUNT");
  // Outcomes count from 0 and include BEGIN and EXEC, so the two SELECTs are at 2 and 4, one on
  // each side of the ROLLBACK.
  EXPECT_EQ(devices.statements.at(2).reply.rows.rows.at(0).at(0), "1");
  EXPECT_EQ(devices.statements.at(4).reply.rows.rows.at(0).at(0), "0");
  EXPECT_EQ(Errors("EXEC sp_dropdevice 'NovoDEV'"), (std::vector<int>{15012}));
  // The same call with COMMIT keeps the device, so the 15012 above is the work of the rollback and
  // not of a device that was never added.
  EXPECT_EQ(Errors("BEGIN TRAN EXEC sp_addumpdevice 'disk', 'NovoDEV', 'novo.bak' COMMIT"),
            (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Errors("EXEC sp_dropdevice 'NovoDEV'"), (std::vector<int>{0}));
  // 2000's security procedures refuse to run in a transaction; later ones run in it.
  const std::vector<int> added = Errors("BEGIN TRAN EXEC sp_addlogin 'NOVO', 'Segredo1'");
  EXPECT_EQ(added, (std::vector<int>{0, Plays2000() ? 15002 : 0}));
  // The connection sees its own uncommitted login on the later version; on 2000 the procedure
  // refused and there is none to see.
  EXPECT_EQ(LoginExists("NOVO"), !Plays2000());
  EXPECT_EQ(Errors("ROLLBACK"), (std::vector<int>{0}));
  EXPECT_FALSE(LoginExists("NOVO"));
}

TEST_P(EngineSession, AConnectionThatEndsInATransactionLeavesNothingOfIt) {
  EXPECT_EQ(Errors("SET IMPLICIT_TRANSACTIONS ON SELECT @@TRANCOUNT"), (std::vector<int>{0, 0}));
  EXPECT_EQ(Server().TransactionCount(), 0) << "a constant SELECT begins no transaction";
  // Reading a table does begin the implicit transaction, unlike the constant SELECT above, and the
  // device is then added inside it.
  EXPECT_EQ(Errors("SELECT name FROM sysdatabases"), (std::vector<int>{0}));
  EXPECT_EQ(Server().TransactionCount(), 1);
  EXPECT_EQ(Errors("EXEC sp_addumpdevice 'disk', 'NovoDEV', 'novo.bak'"), (std::vector<int>{0}));
  // Copied before the reset, since instance_ can't be asked for its folder once it is gone.
  const std::filesystem::path folder = instance_->Folder();
  // Ends the connection with neither COMMIT nor ROLLBACK, as a client that simply goes away would.
  instance_.reset();
  // A second server over the same folder sees only what was kept, so a device that survived would
  // be dropped here without error.
  LocalServer after(folder);
  const auto dropped = after.RunBatch("EXEC sp_dropdevice 'NovoDEV'", {}).statements.at(0);
  ASSERT_TRUE(dropped.error) << "the device outlived its connection's transaction";
  EXPECT_EQ(dropped.error->Number(), 15012);
}

// A TEST_P suite runs only once it is instantiated; this runs every EngineSession test under each
// of the two versions.
INSTANTIATE_TEST_SUITE_P(Versions, EngineSession, testing::Values(k2000, k2019));

}  // namespace
