// SPDX-License-Identifier: MIT
// FreeTDS's own tools and ODBC driver against utilbd-server: tsql, isql with the driver, the
// driver's bound parameters through the ODBC API, and a named instance found through the browser.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/text.h"
#include "tool_run.h"
#include "wire_fixture.h"

namespace {

using test::RunTool;
using test::ToolResult;

// isql takes each input line as a statement of its own, so a query written over several lines has
// to be joined into one.
std::string OneLine(const std::string& statement) {
  return common::ReplaceAll(statement, "\r\n", " ");
}

// The parameter is the server version the instance plays. A skip in SetUp also keeps the test's
// body from running, so the tests below need not look for tsql again.
class FreeTdsTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(UTILBD_TSQL_PATH).find("NOTFOUND") != std::string::npos) {
      GTEST_SKIP() << "tsql is missing (package freetds-bin)";
    }
  }
};

TEST_P(FreeTdsTest, TsqlLogsInWithASqlLoginAndListsTheDatabases) {
  test::WireInstance instance(GetParam());
  const ToolResult listed = RunTool(UTILBD_TSQL_PATH,
                                    {"-H", "127.0.0.1", "-p", std::to_string(instance.Port()), "-U",
                                     test::kLogin, "-P", test::kPassword},
                                    test::ListQuery() + "go\nexit\n");
  // The text is compared with its tabs and its row count, so an extra database or another order
  // fails too. The order ignores case: estoque comes before Vendas, though "V" is the smaller
  // byte.
  EXPECT_NE(listed.out.find("estoque\tNULL\nVendas\tNULL\n(2 rows affected)"), std::string::npos)
      << listed.out;
  const ToolResult refused = RunTool(UTILBD_TSQL_PATH,
                                     {"-H", "127.0.0.1", "-p", std::to_string(instance.Port()),
                                      "-U", test::kLogin, "-P", "errada"},
                                     "exit\n");
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_NE(refused.out.find("Login failed for user 'VELMORA'"), std::string::npos) << refused.out;
}

TEST_P(FreeTdsTest, IsqlThroughTheDriverListsListsABackupsFilesAndDropsADatabase) {
  test::WireInstance instance(GetParam());
  const std::string file = instance.BackupOf("Vendas");
  // isql runs in batch mode with "|" between columns and takes a whole connection string (-k), so
  // no data source has to be configured on the machine. Its input is four statements, one to a
  // line: list, read the backup's files, drop, list again.
  const ToolResult result =
      RunTool(UTILBD_ISQL_PATH, {"-b", "-v", "-d|", "-k", test::SqlLogin(instance.Port())},
              OneLine(test::ListQuery()) + "\nRESTORE FILELISTONLY FROM DISK = '" + file +
                  "'\nDROP DATABASE [estoque]\n" + OneLine(test::ListQuery()) + "\n");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("estoque|"), std::string::npos) << result.out;
  const auto files =
      instance.Engine().Run("RESTORE FILELISTONLY FROM DISK = '" + file + "'", {}, "master");
  // The expected row is built from the engine's own answer to the same statement, so the test
  // compares what crossed the wire with its source and needs no fixed path.
  const std::string dataRow = *files.rows.rows[0][0] + "|" + *files.rows.rows[0][1] + "|D|";
  EXPECT_NE(result.out.find(dataRow), std::string::npos) << dataRow << "\n" << result.out;
  // This text is an informational message of the DROP, not a row. Finding it shows that such
  // messages reach the driver's user.
  EXPECT_NE(result.out.find("Deleting database file"), std::string::npos) << result.out;
  // The outcome is checked in the engine itself, not through isql's second listing, whose output
  // is mixed with the first.
  const auto left = instance.Engine().Run(test::ListQuery(), {}, "master");
  ASSERT_EQ(left.rows.rows.size(), 1u);
  EXPECT_EQ(left.rows.rows[0][0], "Vendas");
}

// Recognises the value CMake leaves for a program it did not find.
bool Missing(const char* path) {
  return std::string(path).find("NOTFOUND") != std::string::npos;
}

// tsql, bsqldb and freebcp with their own queries: the catalogue's views, @@VERSION, a
// transaction, and freebcp's SET FMTONLY before the rows.
TEST_P(FreeTdsTest, ItsToolsListTheDatabasesWithTheirOwnQueries) {
  if (Missing(UTILBD_BSQLDB_PATH) || Missing(UTILBD_FREEBCP_PATH)) {
    GTEST_SKIP() << "bsqldb or freebcp is missing (package freetds-bin)";
  }
  test::WireInstance instance(GetParam());
  const std::string port = std::to_string(instance.Port());
  // The last batch opens a transaction and rolls it back, reading @@TRANCOUNT inside and after it:
  // 1, then 0.
  const ToolResult tsql = RunTool(
      UTILBD_TSQL_PATH, {"-H", "127.0.0.1", "-p", port, "-U", test::kLogin, "-P", test::kPassword},
      "SELECT name FROM master..sysdatabases ORDER BY name\ngo\nSELECT @@VERSION\ngo\n"
      "BEGIN TRAN\nSELECT @@TRANCOUNT AS n\nROLLBACK\nSELECT @@TRANCOUNT AS n\ngo\nexit\n");
  EXPECT_NE(tsql.out.find("name\nestoque\nmaster\nmodel\nmsdb\ntempdb\nVendas\n"),
            std::string::npos)
      << tsql.out;
  EXPECT_NE(tsql.out.find("Microsoft SQL Server "), std::string::npos) << tsql.out;
  EXPECT_NE(tsql.out.find("n\n1\n(1 row affected)\nn\n0\n"), std::string::npos) << tsql.out;

  // The four system databases hold the ids 1 to 4, so dbid > 4 leaves the instance's own two.
  const ToolResult bsqldb = RunTool(
      UTILBD_BSQLDB_PATH, {"-S", "127.0.0.1:" + port, "-U", test::kLogin, "-P", test::kPassword},
      "SELECT name, dbid FROM master.dbo.sysdatabases WHERE dbid > 4 ORDER BY dbid\n");
  EXPECT_EQ(bsqldb.exitCode, 0) << bsqldb.out;
  EXPECT_NE(bsqldb.out.find("Vendas"), std::string::npos) << bsqldb.out;
  EXPECT_NE(bsqldb.out.find("estoque"), std::string::npos) << bsqldb.out;

  // freebcp writes its rows to a file, so the result is read from there and its printed output
  // serves only to explain a failure.
  const std::filesystem::path file = instance.Folder() / "bases.txt";
  const ToolResult freebcp =
      RunTool(UTILBD_FREEBCP_PATH,
              {"SELECT name FROM master..sysdatabases WHERE dbid > 4", "queryout", file.string(),
               "-c", "-S", "127.0.0.1:" + port, "-U", test::kLogin, "-P", test::kPassword},
              "");
  EXPECT_EQ(freebcp.exitCode, 0) << freebcp.out;
  std::ifstream copied(file);
  const std::string rows((std::istreambuf_iterator<char>(copied)), {});
  // Without an ORDER BY the rows come as the server holds them, Vendas before estoque, the
  // opposite of the sorted lists above. The whole file is compared, so a stray header or extra row
  // would fail.
  EXPECT_EQ(rows, "Vendas\nestoque\n") << freebcp.out;
}

// HEADERONLY's smallint, tinyint, bit, datetime, numeric and NULL uniqueidentifier columns reach
// the driver as the engine gives them.
TEST_P(FreeTdsTest, IsqlReadsABackupsHeaderInTheServersTypes) {
  test::WireInstance instance(GetParam());
  const std::string file = instance.BackupOf("Vendas");
  const std::string header = "RESTORE HEADERONLY FROM DISK = '" + file + "'";
  const ToolResult result = RunTool(
      UTILBD_ISQL_PATH, {"-b", "-v", "-d|", "-k", test::SqlLogin(instance.Port())}, header + "\n");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  const auto rows = instance.Engine().Run(header, {}, "master").rows;
  std::string expected;
  // The first twelve columns are joined as isql prints them, each followed by "|". A NULL adds an
  // empty text, so two neighbouring bars stand for it.
  for (std::size_t i = 0; i < 12; ++i) expected += rows.rows[0][i].value_or("") + "|";
  EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
  // The eighteenth column is looked for on its own, between its bars, so the columns between the
  // twelfth and it are left uncompared.
  EXPECT_NE(result.out.find("|" + *rows.rows[0][17] + "|"), std::string::npos) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Servers, FreeTdsTest, testing::Values("8.00.2039", "15.0.2000.5"));

// pyodbc with its default settings (no autocommit: every statement in a transaction) lists the
// databases, sets a default database and commits it; what it rolls back is undone; CREATE
// DATABASE inside its transaction is refused as the server refuses it.
// Against 2000 the driver ends transactions with IF @@TRANCOUNT > 0 COMMIT (7.1 has no
// Transaction Manager requests), and that server's sp_defaultdb will not run in one.
class PyodbcTransactionsTest : public testing::TestWithParam<std::pair<const char*, const char*>> {
};

TEST_P(PyodbcTransactionsTest, WithItsDefaultSettingsItListsChangesAndRollsBack) {
  // The path is tested first, so Python is not started when it was not found. Running a bare
  // import then tells whether the module is there: its exit code is not 0 when it is missing.
  if (Missing(UTILBD_PYTHON_PATH) ||
      RunTool(UTILBD_PYTHON_PATH, {"-c", "import pyodbc"}, "").exitCode != 0) {
    GTEST_SKIP() << "pyodbc is missing (package python3-pyodbc)";
  }
  const auto& [version, tds] = GetParam();
  test::WireInstance instance(version);
  // SQL Server 2000 has no sys.databases view, so its list comes from the older table.
  const std::string catalogue =
      std::string(version) == "8.00.2039" ? "master..sysdatabases" : "sys.databases";
  // The script prints what the checks below look for. The errors it expects are caught and
  // printed, so its exit code stays 0 and any other exception makes the test fail. The commit
  // settles the change of default database; the rollback has to undo the device added after it.
  const std::string script =
      "import pyodbc\n"
      "c = pyodbc.connect('" +
      test::SqlLogin(instance.Port()) + "TDS_Version=" + tds +
      "')\n"
      "cur = c.cursor()\n"
      "print([r[0] for r in cur.execute('SELECT name FROM " +
      catalogue +
      " ORDER BY name')])\n"
      "try:\n"
      "    cur.execute(\"EXEC SP_DEFAULTDB 'VELMORA', 'estoque'\")\n"
      "except pyodbc.Error as error:\n"
      "    print(error)\n"
      "c.commit()\n"
      "cur.execute(\"EXEC SP_ADDUMPDEVICE 'disk', 'NovoDEV', 'novo.bak'\")\n"
      "c.rollback()\n"
      "try:\n"
      "    cur.execute('CREATE DATABASE Nova')\n"
      "except pyodbc.Error as error:\n"
      "    print(error)\n";
  const ToolResult python = RunTool(UTILBD_PYTHON_PATH, {"-c", script}, "");
  EXPECT_EQ(python.exitCode, 0) << python.out;
  EXPECT_NE(python.out.find("['estoque', 'master', 'model', 'msdb', 'tempdb', 'Vendas']"),
            std::string::npos)
      << python.out;
  EXPECT_NE(python.out.find("CREATE DATABASE statement not allowed within multi-statement "
                            "transaction. (226)"),
            std::string::npos)
      << python.out;
  // 2000's sp_defaultdb refuses to run inside the transaction the driver holds open.
  const bool plays2000 = std::string(version) == "8.00.2039";
  // The search is compared with plays2000, so the check works both ways: the error must appear on
  // 2000 and must be absent on the later server.
  EXPECT_EQ(python.out.find("The procedure 'sp_defaultdb' cannot be executed within a "
                            "transaction. (15002)") != std::string::npos,
            plays2000)
      << python.out;
  // CheckLogin gives the login's default database. On 2000 the procedure was refused and it stays
  // master; on the later server the committed change made it estoque.
  EXPECT_EQ(instance.Engine().CheckLogin(test::kLogin, test::kPassword),
            plays2000 ? "master" : "estoque");
  // Dropping the device is a way of asking whether it exists: error 15012 says there is none, so
  // the rollback removed it.
  const auto dropped = instance.Engine().RunBatch("EXEC SP_DROPDEVICE 'NovoDEV'", {});
  ASSERT_TRUE(dropped.statements.at(0).error) << "the device was kept";
  EXPECT_EQ(dropped.statements.at(0).error->Number(), 15012);
}

INSTANTIATE_TEST_SUITE_P(Servers, PyodbcTransactionsTest,
                         testing::Values(std::pair{"8.00.2039", "7.1"},
                                         std::pair{"15.0.2000.5", "7.4"}));

// The ODBC calls a program makes: a prepared statement with two bound text parameters.
class OdbcHandles {
 public:
  OdbcHandles() {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_);
    // The version has to be set between the two allocations: the driver manager refuses a
    // connection handle from an environment that has not declared one.
    SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                  0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_);
  }
  // The order is from child to parent: statement, connection, environment. After a failed Connect
  // there is no statement to free, and the disconnect then merely returns an error that nobody
  // reads.
  ~OdbcHandles() {
    if (statement_) SQLFreeHandle(SQL_HANDLE_STMT, statement_);
    SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
  }
  // The copy gives the call a writable buffer. It has no terminating zero, so its length is passed
  // instead of SQL_NTS. The statement handle is made only on success, because it needs an open
  // connection.
  bool Connect(const std::string& text) {
    std::vector<SQLCHAR> in(text.begin(), text.end());
    const SQLRETURN rc =
        SQLDriverConnect(connection_, nullptr, in.data(), static_cast<SQLSMALLINT>(in.size()),
                         nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) return false;
    SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement_);
    return true;
  }
  // Gives the text of the first record alone, or an empty string when there is none. Ask with
  // SQL_HANDLE_DBC after a failed Connect, as statement_ is still null then; any other type reads
  // the statement.
  std::string Diagnostic(SQLSMALLINT type) {
    SQLCHAR state[6] = {};
    SQLCHAR text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, type == SQL_HANDLE_DBC ? connection_ : statement_, 1, state, &native, text,
                  sizeof text, &length);
    return reinterpret_cast<char*>(text);
  }
  SQLHSTMT Statement() const { return statement_; }

 private:
  SQLHENV environment_ = SQL_NULL_HENV;
  SQLHDBC connection_ = SQL_NULL_HDBC;
  SQLHSTMT statement_ = SQL_NULL_HSTMT;
};

TEST(FreeTdsDriverTest, BoundParametersSetTheDefaultDatabaseAndAWrongPasswordIsRefused) {
  test::WireInstance instance("15.0.2000.5");
  {
    // The block ends this object's life, and with it the refused connection's handles, before the
    // good login is tried.
    OdbcHandles wrong;
    EXPECT_FALSE(wrong.Connect(test::SqlLogin(instance.Port(), "errada")));
    EXPECT_NE(wrong.Diagnostic(SQL_HANDLE_DBC).find("Login failed for user 'VELMORA'"),
              std::string::npos)
        << wrong.Diagnostic(SQL_HANDLE_DBC);
  }
  OdbcHandles odbc;
  ASSERT_TRUE(odbc.Connect(test::SqlLogin(instance.Port()))) << odbc.Diagnostic(SQL_HANDLE_DBC);
  std::string statement = "EXEC SP_DEFAULTDB ?, ?";
  ASSERT_TRUE(SQL_SUCCEEDED(
      SQLPrepare(odbc.Statement(), reinterpret_cast<SQLCHAR*>(statement.data()), SQL_NTS)));
  // The statement is prepared once and executed for both databases. Two different values show that
  // the parameters are read afresh at each execution, not kept from the first.
  for (const char* database : {"Vendas", "estoque"}) {
    char login[32] = "VELMORA";
    char name[32] = {};
    // The array starts zeroed and at most 31 of its 32 bytes are written, so the name always ends
    // in a zero, as SQL_NTS requires.
    std::strncpy(name, database, sizeof name - 1);
    SQLLEN loginLength = SQL_NTS, nameLength = SQL_NTS;
    // Binding stores the addresses, not the values: login, name and both lengths must still be
    // alive when SQLExecute reads them. They belong to one turn of the loop, so each turn binds
    // again.
    SQLBindParameter(odbc.Statement(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 128, 0, login,
                     0, &loginLength);
    SQLBindParameter(odbc.Statement(), 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 128, 0, name, 0,
                     &nameLength);
    const SQLRETURN rc = SQLExecute(odbc.Statement());
    EXPECT_TRUE(SQL_SUCCEEDED(rc)) << odbc.Diagnostic(SQL_HANDLE_STMT);
    // The remaining results are read to the end, since a handle with results still pending cannot
    // be executed again.
    while (SQLMoreResults(odbc.Statement()) == SQL_SUCCESS) {
    }
    EXPECT_EQ(instance.Engine().CheckLogin(test::kLogin, test::kPassword), database);
  }
  char login[32] = "VELMORA";
  // No database has this name, so the server has to refuse the procedure and its error has to come
  // back through the driver.
  char name[32] = "nenhuma";
  SQLLEN loginLength = SQL_NTS, nameLength = SQL_NTS;
  SQLBindParameter(odbc.Statement(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 128, 0, login, 0,
                   &loginLength);
  SQLBindParameter(odbc.Statement(), 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 128, 0, name, 0,
                   &nameLength);
  EXPECT_FALSE(SQL_SUCCEEDED(SQLExecute(odbc.Statement())));
  EXPECT_NE(odbc.Diagnostic(SQL_HANDLE_STMT).find("nenhuma"), std::string::npos)
      << odbc.Diagnostic(SQL_HANDLE_STMT);
  // The default is still the one set by the last turn of the loop: the refused call changed
  // nothing.
  EXPECT_EQ(instance.Engine().CheckLogin(test::kLogin, test::kPassword), "estoque");
}

// A free UDP port of the loopback, for a browser that must not meet another test's.
std::uint16_t FreeUdpPort() {
  // The port is left at 0, so the system picks a free one at bind and getsockname tells which. The
  // socket is closed before returning, or the browser could not bind the port itself.
  const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(probe);
  // The port is kept in network byte order in the address, so it is turned back to the machine's.
  return ntohs(address.sin_port);
}

// Sends one datagram and returns the first answer, or an empty string if none comes within waitMs.
// Callers that expect silence pass a short wait, as they spend the whole of it.
std::string AskBrowser(std::uint16_t port, const test::Bytes& request, int waitMs = 2000) {
  const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(udp, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&address),
           sizeof address);
  pollfd polled{udp, POLLIN, 0};
  std::string answer;
  // The poll bounds the wait; recv alone would block for ever when the browser does not answer.
  if (::poll(&polled, 1, waitMs) > 0) {
    char buffer[1024];
    const ssize_t got = ::recv(udp, buffer, sizeof buffer, 0);
    if (got > 0) answer.assign(buffer, static_cast<std::size_t>(got));
  }
  ::close(udp);
  return answer;
}

TEST(BrowserTest, ANamedInstanceAnswersWithItsNameAndPortAndOnlyForItself) {
  const std::uint16_t browser = FreeUdpPort();
  // The browser gets a port of its own, so the test neither needs the usual one nor hears another
  // instance.
  test::WireInstance instance("15.0.2000.5", "SQLEXPRESS",
                              {"--browser-port", std::to_string(browser)});
  ASSERT_NE(instance.Port(), 1433) << "a named instance takes a free port";
  // The expected end of the answer carries the port the instance really took, so a stale or
  // default port would fail. What stands before the instance's name is not compared.
  const std::string tail = ";InstanceName;SQLEXPRESS;IsClustered;No;Version;15.0.2000.5;tcp;" +
                           std::to_string(instance.Port()) + ";;";
  // The name is asked for with and without its closing zero, in upper and lower case, and two
  // requests name no instance at all. All four must get the same kind of answer.
  for (const test::Bytes& request :
       {test::Bytes{4, 'S', 'Q', 'L', 'E', 'X', 'P', 'R', 'E', 'S', 'S', 0},
        test::Bytes{4, 's', 'q', 'l', 'e', 'x', 'p', 'r', 'e', 's', 's'}, test::Bytes{2},
        test::Bytes{3}}) {
    const std::string answer = AskBrowser(browser, request);
    // The three header bytes must be there before they are indexed below.
    ASSERT_GE(answer.size(), 3u);
    EXPECT_EQ(answer[0], 5) << "SVR_RESP";
    // The second and third bytes hold the length of what follows the header, low byte first: in an
    // answer of 100 bytes they are 97 and 0. The casts keep a byte of 0x80 or more from turning
    // negative where char is signed.
    EXPECT_EQ(static_cast<std::size_t>(static_cast<unsigned char>(answer[1]) |
                                       (static_cast<unsigned char>(answer[2]) << 8)),
              answer.size() - 3);
    EXPECT_TRUE(answer.ends_with(tail)) << answer;
  }
  // No answer: another instance's name, the dedicated admin connection's request, an empty one.
  EXPECT_EQ(AskBrowser(browser, {4, 'O', 'U', 'T', 'R', 'A', 0}, 300), "");
  EXPECT_EQ(AskBrowser(browser, {0x0F, 1}, 300), "");
  EXPECT_EQ(AskBrowser(browser, {}, 300), "");
  // After the requests it left unanswered, the instance still talks to an ordinary client on its
  // TCP port.
  test::WireClient client(instance.Port());
  EXPECT_EQ(client.PreLogin(), 2);
}

// FreeTDS asks the browser on UDP 1434 only: this runs when that port is free on this machine.
TEST(BrowserTest, FreeTdsFindsANamedInstanceByItsNameAlone) {
  const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(1434);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A successful bind is the proof that the port is free. The probe is closed again before the
  // instance starts, since that has to bind the same port.
  const bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  if (!free) GTEST_SKIP() << "UDP 1434 is taken on this machine";
  test::WireInstance instance("15.0.2000.5", "SQLEXPRESS");
  // Another process may take the port between the probe and the start. The instance then logs that
  // its browser will not answer, and the test is skipped instead of failing.
  if (instance.Server().Log().find("o navegador não responderá") != std::string::npos) {
    GTEST_SKIP() << "UDP 1434 was taken meanwhile";
  }
  // Waiting for this line keeps isql from asking before the browser listens.
  ASSERT_TRUE(instance.Server().WaitForLog("na porta UDP 1434")) << instance.Server().Log();
  // The connection string names the server and the instance but no port, so the driver can reach
  // the instance only through the browser's answer.
  const ToolResult result =
      RunTool(UTILBD_ISQL_PATH,
              {"-b", "-d|", "-k",
               std::string("DRIVER={FreeTDS};SERVER=127.0.0.1\\SQLEXPRESS;UID=") + test::kLogin +
                   ";PWD=" + test::kPassword + ";"},
              OneLine(test::ListQuery()) + "\n");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("Vendas|"), std::string::npos) << result.out;
}

}  // namespace
