// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/local/local_connection.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/server_identity.h"
#include "platform/local/storage/sqlite_database.h"
#include "temporary_instance.h"

namespace {

using platform::local::DataFolder;
using platform::local::ServerError;

// Sends SQL text to a local server instance and checks the rows, message texts, error numbers and
// files that result. Most tests share a fixture that prepares one login, one user and one backup
// device; its helpers run a statement in a named database and either return the reply or give the
// error number, with 0 for success. Bound parameters and password checks go to the server object
// directly, and the last test goes through the connection class instead. The expected lists rely
// on a new instance already holding the databases estoque and Vendas.
constexpr const char* kListQuery =
    "SELECT\r\n   CATALOG_NAME\t= NAME,\r\n   DESCRIPTION\t= CONVERT(NVARCHAR(1),NULL)\r\n"
    "FROM\r\n   MASTER.DBO.SYSDATABASES\r\nWHERE\r\n"
    "   NAME NOT IN ('MASTER','MODEL','MSDB','TEMPDB')\r\nORDER BY\r\n   NAME\r\n";

// Takes the first column of each row. A null becomes the text "<null>", so it shows up as a
// readable mismatch in the comparison, while a row without columns makes at(0) throw.
std::vector<std::string> Names(const platform::RowSet& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows.rows) names.push_back(row.at(0).value_or("<null>"));
  return names;
}

// An instance where VELMORA is a login and a user of Vendas, and Vendas has a backup device.
class StatementsTest : public ::testing::Test {
 protected:
  // The login has to come before the user, because SP_ADDUSER fails with 15007 for a name that is
  // no login. The user is added inside VENDAS, since users belong to one database.
  void SetUp() override {
    instance_.Run("SP_ADDLOGIN VELMORA, secret, VENDAS, BRAZILIAN");
    instance_.Run("SP_ADDUSER VELMORA", "VENDAS");
    instance_.Run("EXEC SP_ADDUMPDEVICE 'DISK','VendasDEV', 'vendas.bak'");
  }

  test::TemporaryInstance instance_;
};

TEST_F(StatementsTest, ListQueryGivesUserDatabasesSortedWhateverItsSpacingAndCase) {
  // The second form is in lower case, drops the optional spaces and ends in a semicolon, yet must
  // give the same reply, down to the upper-case column names.
  for (const std::string& query :
       {std::string(kListQuery),
        std::string("select catalog_name=name,description=convert(nvarchar(1),null) from "
                    "master.dbo.sysdatabases where name not in('master','model','msdb','tempdb') "
                    "order by name;")}) {
    const auto reply = instance_.Run(query);
    // The checks below read the rows, so the test stops here if the reply has none.
    ASSERT_TRUE(reply.hasRows) << query;
    EXPECT_EQ(reply.rows.columns, (std::vector<std::string>{"CATALOG_NAME", "DESCRIPTION"}));
    EXPECT_EQ(Names(reply.rows), (std::vector<std::string>{"estoque", "Vendas"}));
    // DESCRIPTION must arrive as a null, not as an empty text.
    EXPECT_FALSE(reply.rows.rows.at(0).at(1).has_value());
  }
}

// The server's collation, not SQLite's: punctuation before digits before letters, accents only
// between otherwise equal names; an instance made before the order was kept gets it on opening.
TEST_F(StatementsTest, TheListFollowsTheServersCollationInOldAndNewCatalogues) {
  // The names are created out of order, so a list in order of creation would fail.
  for (const char* name : {"VENDAS2", "Éden", "VENDAS_2", "_TESTE", "Ação", "ACAO", "b1"}) {
    instance_.Run(std::string("CREATE DATABASE [") + name + "]");
  }
  // "ACAO" and "Ação" differ only by accents and stay together, the plain one first. "Éden" sorts
  // as if it began with a plain e, so it comes before "estoque" (d before s); comparing bytes
  // would put it after every unaccented name. "VENDAS_2" precedes "VENDAS2" because the seventh
  // characters are "_" and "2".
  const std::vector<std::string> expected = {"_TESTE",  "ACAO",   "Ação",     "b1",     "Éden",
                                             "estoque", "Vendas", "VENDAS_2", "VENDAS2"};
  EXPECT_EQ(Names(instance_.Run(kListQuery).rows), expected);

  {
    // The block closes this direct handle on the catalogue before the second server opens the same
    // file.
    platform::local::SqliteDatabase catalogue(
        platform::local::CatalogueFile(instance_.Folder()),
        platform::local::SqliteDatabase::Mode::kReadWriteCreate);
    catalogue.Execute("DROP INDEX databases_in_server_order");
  }
  // A new server object is needed because the order is restored on opening, and the fixture's own
  // server opened the instance earlier.
  platform::local::LocalServer reopened(instance_.Folder());
  EXPECT_EQ(Names(reopened.Run(kListQuery, {}, "master").rows), expected);
}

// Leaves out only master and Vendas, so three system databases appear beside estoque. A fixed
// answer to the usual query would fail here, and so would a filter that compares case: 'vendas'
// must exclude "Vendas".
TEST_F(StatementsTest, ListQueryWithAnotherFilterIsEvaluatedOverTheCatalogue) {
  const std::string other =
      "SELECT CATALOG_NAME = NAME, DESCRIPTION = CONVERT(NVARCHAR(1),NULL) "
      "FROM MASTER.DBO.SYSDATABASES WHERE NAME NOT IN ('MASTER', 'vendas') ORDER BY NAME";
  EXPECT_EQ(Names(instance_.Run(other).rows),
            (std::vector<std::string>{"estoque", "model", "msdb", "tempdb"}));
}

TEST_F(StatementsTest, CreateMakesBothFilesAndDropRemovesThem) {
  // Inside brackets "]]" stands for one "]", so the name is "Caixa]01", and both file names carry
  // it in that form.
  instance_.Run("create database [Caixa]]01]");
  const auto data = DataFolder(instance_.Folder()) / "Caixa]01.mdf";
  const auto log = DataFolder(instance_.Folder()) / "Caixa]01_log.LDF";
  EXPECT_TRUE(std::filesystem::is_regular_file(data));
  EXPECT_TRUE(std::filesystem::is_regular_file(log));
  EXPECT_EQ(Names(instance_.Run(kListQuery).rows),
            (std::vector<std::string>{"Caixa]01", "estoque", "Vendas"}));

  // Dropped under another case than it was created with; the files must still be found by their
  // stored names.
  instance_.Run("DROP DATABASE [CAIXA]]01];");
  EXPECT_FALSE(std::filesystem::exists(data));
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_EQ(Names(instance_.Run(kListQuery).rows), (std::vector<std::string>{"estoque", "Vendas"}));
}

TEST_F(StatementsTest, CreateOverAStrayFileFailsAndKeepsTheFile) {
  const auto stray = DataFolder(instance_.Folder()) / "NOVA.mdf";
  // Only the data file is in the way and the catalogue has no record of it, so the failure has to
  // come from the file check and not from a duplicate name (1801).
  std::ofstream(stray) << "someone else's";
  EXPECT_EQ(instance_.ErrorNumberOf("CREATE DATABASE NOVA"), 5170);
  EXPECT_TRUE(std::filesystem::exists(stray));
  // The failed CREATE must leave no log file behind, and the 3701 below shows that it left no
  // catalogue record either.
  EXPECT_FALSE(std::filesystem::exists(DataFolder(instance_.Folder()) / "NOVA_log.LDF"));
  EXPECT_EQ(instance_.ErrorNumberOf("DROP DATABASE NOVA"), 3701);
}

TEST_F(StatementsTest, AddLoginGivesALoginThatOpensWithItsPasswordOnly) {
  // The login name matches in any case, and the result is the default database as the catalogue
  // spells it: "Vendas", though SetUp passed VENDAS.
  EXPECT_EQ(instance_.Server().CheckLogin("velmora", "secret"), "Vendas");
  try {
    // Differs from the right password by one capital letter, so passwords are compared with case,
    // unlike names.
    instance_.Server().CheckLogin("VELMORA", "Secret");
    FAIL() << "a wrong password opened the login";
  } catch (const ServerError& error) {
    EXPECT_EQ(error.Number(), 18456);
    EXPECT_STREQ(error.what(), "Login failed for user 'VELMORA'.");
  }
}

TEST_F(StatementsTest, DefaultDatabaseTakesBoundParameters) {
  // Values are bound by name, without the colon that marks them in the statement.
  instance_.Server().Run("EXEC SP_DEFAULTDB :LOGIN, :BASE",
                         {{"LOGIN", "VELMORA"}, {"BASE", "estoque"}}, "master");
  EXPECT_EQ(instance_.Server().CheckLogin("VELMORA", "secret"), "estoque");
  // The same call with N'...' literals moves the default back, again giving the stored spelling
  // for 'VENDAS'.
  instance_.Run("EXEC SP_DEFAULTDB N'VELMORA', N'VENDAS'");
  EXPECT_EQ(instance_.Server().CheckLogin("VELMORA", "secret"), "Vendas");
}

TEST_F(StatementsTest, UnboundParameterIsAClientError) {
  try {
    // :BASE has no value. The handler for ServerError stands first so that an error from the
    // server is told apart from the client-side DatabaseError that is wanted.
    instance_.Server().Run("EXEC SP_DEFAULTDB :LOGIN, :BASE", {{"LOGIN", "VELMORA"}}, "master");
    FAIL() << "ran without a value";
  } catch (const ServerError&) {
    FAIL() << "the server saw the statement";
  } catch (const platform::DatabaseError& error) {
    EXPECT_STREQ(error.what(), "No value given for one or more required parameters.");
  }
}

TEST_F(StatementsTest, RoleMembersNeedAFixedRoleAndAUser) {
  // The mixed case of the role names is deliberate: fixed roles are matched without regard to
  // case.
  for (const char* role : {"DB_OWNER", "db_datareader", "Db_DataWriter", "DB_ACCESSADMIN",
                           "DB_SECURITYADMIN", "DB_DDLADMIN", "DB_BACKUPOPERATOR"}) {
    EXPECT_EQ(
        instance_.ErrorNumberOf(std::string("SP_ADDROLEMEMBER ") + role + ", VELMORA", "Vendas"), 0)
        << role;
  }
  // VELMORA is already in this role from the loop above, so adding a member twice is no error. The
  // message gives the role in lower case however it was typed, and double quotes are accepted
  // around the arguments.
  EXPECT_EQ(test::Texts(instance_.Run("sp_addrolemember \"DB_OWNER\", \"VELMORA\"", "Vendas")),
            (std::vector<std::string>{"'VELMORA' added to role 'db_owner'."}));
}

// One row of the failure table. The database is part of the case: SP_ADDUSER VELMORA gives 15023
// in vendas, where the user exists, and 911 in a database that does not.
struct FailingStatement {
  const char* statement;
  const char* database;
  int number;
};

TEST_F(StatementsTest, FailuresCarryTheServersNumbers) {
  // The rows run against one instance and count on SetUp's login, user and device, so a row that
  // succeeded could change the result of later ones. Close variants are kept apart on purpose:
  // DROP DATABASE with an empty bracketed name is 1038, with no name 170, and an unclosed quote is
  // 105.
  const FailingStatement cases[] = {
      {"DROP DATABASE nada", "master", 3701},
      {"DROP DATABASE []", "master", 1038},
      {"DROP DATABASE", "master", 170},
      {"DROP DATABASE 'Vendas'", "master", 170},
      {"drop database MASTER", "master", 3708},
      {"CREATE DATABASE vendas", "master", 1801},
      {"CREATE DATABASE [a/b]", "master", 5105},
      {"SP_ADDLOGIN velmora, x, VENDAS, BRAZILIAN", "master", 15025},
      {"SP_ADDLOGIN OUTRO, x, NADA", "master", 15010},
      {"SP_ADDLOGIN OUTRO, x, master, klingon", "master", 15033},
      {"SP_ADDLOGIN", "master", 201},
      {"SP_ADDUSER VELMORA", "vendas", 15023},
      {"SP_ADDUSER NINGUEM", "Vendas", 15007},
      {"SP_ADDUSER VELMORA", "Sumiu", 911},
      {"SP_ADDUSER a, b", "Vendas", 8144},
      {"SP_ADDROLEMEMBER DB_CHEFE, VELMORA", "Vendas", 15014},
      {"SP_ADDROLEMEMBER db_owner, NINGUEM", "Vendas", 15410},
      {"EXEC SP_DEFAULTDB 'NINGUEM','Vendas'", "master", 15007},
      {"EXEC SP_DEFAULTDB 'VELMORA','Nada'", "master", 15010},
      {"EXEC SP_DROPDEVICE 'NADADEV'", "master", 15012},
      {"EXEC SP_ADDUMPDEVICE 'TAPE','x', 'y'", "master", 15044},
      {"EXEC SP_ADDUMPDEVICE 'DISK','vendasdev', 'z'", "master", 15026},
      {"BACKUP DATABASE Nada TO VendasDEV", "master", 911},
      {"BACKUP DATABASE Vendas TO NadaDEV", "master", 3206},
      {"RESTORE FILELISTONLY FROM DISK = 'nao-existe.bak'", "master", 3201},
      {"RESTORE DATABASE x FROM DISK = 'a.bak' WITH", "master", 170},
      {"sp_change_users_login 'Auto_Fix', 'VELMORA', 'VELMORA'", "Vendas", 15286},
      {"sp_change_users_login 'Update_One', 'NINGUEM', 'VELMORA'", "Vendas", 15291},
      {"sp_change_users_login 'Update_One', 'VELMORA', 'NINGUEM'", "Vendas", 15291},
      {"SP_NADA 1", "master", 2812},
      {"SELECT * FROM sysobjects", "master", 208},
      {"SELECT nome FROM sysdatabases", "master", 207},
      {"UPDATE x SET y = 1", "master", 170},
      {"EXEC SP_DROPDEVICE 'VendasDEV", "master", 105},
  };
  for (const FailingStatement& failing : cases) {
    EXPECT_EQ(instance_.ErrorNumberOf(failing.statement, failing.database), failing.number)
        << failing.statement;
  }
}

// What the restore script sends so that a login or user already in place is no error.
TEST_F(StatementsTest, IfAbsentRunsTheCallOnlyWhenNoneOfThatNameExists) {
  // The new password would be x, so the check with "secret" below proves that the call was skipped
  // and the login left alone.
  EXPECT_TRUE(instance_.Run("IF SUSER_SID('velmora') IS NULL EXEC SP_ADDLOGIN VELMORA, x, Vendas")
                  .messages.empty());
  EXPECT_EQ(instance_.Server().CheckLogin("VELMORA", "secret"), "Vendas");
  EXPECT_EQ(test::Texts(instance_.Run("IF SUSER_SID('OUTRO') IS NULL EXEC SP_ADDLOGIN "
                                      "\"OUTRO\", \"x\", \"Vendas\"")),
            (std::vector<std::string>{"New login created."}));
  EXPECT_EQ(instance_.Server().CheckLogin("OUTRO", "x"), "Vendas");
  EXPECT_TRUE(instance_.Run("IF USER_ID('VELMORA') IS NULL EXEC SP_ADDUSER VELMORA", "Vendas")
                  .messages.empty());
  // Needs the login OUTRO made just above, and also shows that EXECUTE is accepted in full.
  EXPECT_EQ(
      test::Texts(instance_.Run("IF USER_ID('OUTRO') IS NULL EXECUTE SP_ADDUSER OUTRO", "Vendas")),
      (std::vector<std::string>{"Granted database access to 'OUTRO'."}));
  // Any other condition, or a condition with no statement after it, is a syntax error.
  for (const char* other :
       {"IF EXISTS (SELECT 1) EXEC SP_ADDUSER OUTRO", "IF SUSER_SID('OUTRO') IS NULL"}) {
    EXPECT_EQ(instance_.ErrorNumberOf(other, "Vendas"), 170) << other;
  }
  // A condition the server reads but cannot evaluate, and one that holds, as the server runs them.
  EXPECT_EQ(instance_.ErrorNumberOf("IF USER_ID(OUTRO) IS NULL EXEC x", "Vendas"), 207);
  // OUTRO is a user by now, so the condition holds and the call runs; 15023 is the proof that it
  // did.
  EXPECT_EQ(
      instance_.ErrorNumberOf("IF SUSER_SID('OUTRO') IS NOT NULL EXEC SP_ADDUSER OUTRO", "Vendas"),
      15023);
}

TEST_F(StatementsTest, MessagesUseTheServersWords) {
  // Names are quoted as typed: the message says 'VENDAS' though the database is stored as Vendas.
  // SP_ADDLOGIN VELMORA has no password, but the duplicate name is what gets reported.
  const std::pair<const char*, const char*> cases[] = {
      {"DROP DATABASE nada",
       "Cannot drop the database 'nada', because it does not exist in the system catalog."},
      {"DROP DATABASE", "Line 1: Incorrect syntax near 'DATABASE'."},
      {"CREATE DATABASE VENDAS", "Database 'VENDAS' already exists."},
      {"SP_ADDLOGIN VELMORA", "The login 'VELMORA' already exists."},
      {"EXEC SP_DROPDEVICE 'x'", "The device 'x' does not exist."},
  };
  for (const auto& [statement, text] : cases) {
    try {
      instance_.Run(statement);
      ADD_FAILURE() << statement << " succeeded";
    } catch (const ServerError& error) {
      EXPECT_STREQ(error.what(), text);
    }
  }
}

// Follows one connection from closed to open. Statements before Open throw, and once it is open a
// failed statement reaches the caller as a ServerError.
TEST(LocalConnectionTest, OpensOnItsInstanceAndRunsStatements) {
  test::TemporaryFolder folder;
  platform::local::LocalConnection connection(folder.Path() / "server");
  EXPECT_FALSE(connection.IsConnected());
  EXPECT_THROW(connection.Fetch(kListQuery, {}), platform::DatabaseError);
  EXPECT_THROW(connection.Open(""), platform::DatabaseError);

  connection.Open("Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=" +
                  platform::local::LocalServerName());
  ASSERT_TRUE(connection.IsConnected());
  EXPECT_EQ(Names(connection.Fetch(kListQuery, {})),
            (std::vector<std::string>{"estoque", "Vendas"}));
  connection.Execute("DROP DATABASE [estoque]", {});
  EXPECT_EQ(Names(connection.Fetch(kListQuery, {})), (std::vector<std::string>{"Vendas"}));
  // The second DROP fails because the first one took effect.
  EXPECT_THROW(connection.Execute("DROP DATABASE [estoque]", {}), ServerError);
}

}  // namespace
