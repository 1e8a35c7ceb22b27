// SPDX-License-Identifier: MIT
// Clients nobody here wrote against utilbd-server: tedious and mssql (npm) and pyodbc (Debian's
// python3-pyodbc, through FreeTDS's driver), with TLS for the whole session on 2005 and later, a
// reply cancelled after its first row and the same connection listing again, and mssql's pool
// with a transaction.
#include <gtest/gtest.h>

#include <filesystem>

#include "tool_run.h"
#include "wire_fixture.h"

namespace {

// Runs outside client programs as child processes against a fresh server and judges them by exit
// code, by a summary line in their output and by what the server logged about the login. The Node
// and Python fixtures first look for their tools and skip the test when these are missing. The
// parameters pair a server version with an encryption setting and the log text expected from it.
// The count here feeds both the databases created and the number the scripts must report.
constexpr int kDatabases = 300;

// Numbering from 1000 keeps the names equally long: Base_1000 to Base_1299, each with 110 more
// characters, makes 119, within SQL Server's limit of 128 for a name.
void AddLongNamedDatabases(test::WireInstance& instance) {
  for (int i = 0; i < kDatabases; ++i) {
    instance.Engine().Run(
        "CREATE DATABASE Base_" + std::to_string(1000 + i) + std::string(110, 'x'), {}, "master");
  }
}

struct TediousCase {
  const char* version;
  bool encrypt;
  const char* logged;
};

class NodeClientTest : public testing::TestWithParam<TediousCase> {
 protected:
  void SetUp() override {
    // CMake's find_program leaves a value ending in NOTFOUND when it finds nothing, so the path
    // itself tells whether node exists. A skip in SetUp also keeps the test body from running.
    if (std::string(UTILBD_NODE_PATH).find("NOTFOUND") != std::string::npos) {
      GTEST_SKIP() << "node is missing (package nodejs)";
    }
    for (const char* module : {"tedious", "mssql"}) {
      if (!std::filesystem::exists(std::filesystem::path(UTILBD_NPM_CLIENTS) / "node_modules" /
                                   module)) {
        GTEST_SKIP() << module << " is not installed here: run tools/npm-clients";
      }
    }
  }

  // The script receives the port, the encryption choice as the word true or false, and the list
  // query, in that order. NODE_PATH is needed because the scripts lie outside the folder where the
  // modules are installed, and Node would not look there by itself.
  static test::ToolResult RunClient(const char* script, const test::WireInstance& instance) {
    return test::RunTool(
        UTILBD_NODE_PATH,
        {"--no-deprecation", std::string(UTILBD_SOURCE_DIR) + "/tests/wire/node/" + script,
         std::to_string(instance.Port()), GetParam().encrypt ? "true" : "false", test::ListQuery()},
        "", {{"NODE_PATH", std::string(UTILBD_NPM_CLIENTS) + "/node_modules"}});
  }
};

using TediousTest = NodeClientTest;
using MssqlTest = NodeClientTest;

TEST_P(TediousTest, ListsCancelsAfterTheFirstRowAndListsAgain) {
  const TediousCase& c = GetParam();
  test::WireInstance instance(c.version);
  AddLongNamedDatabases(instance);
  const test::ToolResult result = RunClient("tedious_client.js", instance);
  EXPECT_EQ(result.exitCode, 0) << result.out;
  // The 300 added databases and the fixture's own two make again=302. A full count after the
  // cancel shows that no leftover of the first reply was mixed into the second.
  EXPECT_NE(result.out.find("cancelled=yes again=" + std::to_string(kDatabases + 2)),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(instance.Server().WaitForLog(c.logged)) << instance.Server().Log();
}

// mssql's pool checks each connection it lends with a query of its own; a transaction begun
// through the Transaction Manager is seen inside and gone after its rollback.
TEST_P(MssqlTest, ItsPoolListsAndATransactionBeginsAndRollsBack) {
  const TediousCase& c = GetParam();
  test::WireInstance instance(c.version);
  const test::ToolResult result = RunClient("mssql_client.js", instance);
  EXPECT_EQ(result.exitCode, 0) << result.out;
  // No databases are added here, so the list has just the fixture's two rows.
  EXPECT_NE(result.out.find("rows=2 inside=1 after=0"), std::string::npos) << result.out;
  EXPECT_TRUE(instance.Server().WaitForLog(c.logged)) << instance.Server().Log();
}

const auto kNodeCases = testing::Values(TediousCase{"15.0.2000.5", true, "(TLS), login 'VELMORA'"},
                                        TediousCase{"15.0.2000.5", false, "login 'VELMORA'"},
                                        TediousCase{"8.00.2039", false, "login 'VELMORA'"});
INSTANTIATE_TEST_SUITE_P(Servers, TediousTest, kNodeCases);
INSTANTIATE_TEST_SUITE_P(Servers, MssqlTest, kNodeCases);

struct PyodbcCase {
  const char* version;
  const char* encryption;  // FreeTDS's
  const char* logged;
};

class PyodbcTest : public testing::TestWithParam<PyodbcCase> {
 protected:
  void SetUp() override {
    // The probe uses the same interpreter as the test, since another Python could have a different
    // set of packages.
    const test::ToolResult probe = test::RunTool("/usr/bin/python3", {"-c", "import pyodbc"}, "");
    if (probe.exitCode != 0) GTEST_SKIP() << "pyodbc is missing (package python3-pyodbc)";
  }
};

TEST_P(PyodbcTest, ListsCancelsAfterTheFirstRowAndListsAgain) {
  const PyodbcCase& c = GetParam();
  test::WireInstance instance(c.version);
  AddLongNamedDatabases(instance);
  const test::ToolResult result = test::RunTool(
      "/usr/bin/python3",
      {std::string(UTILBD_SOURCE_DIR) + "/tests/wire/pyodbc_client.py", UTILBD_FREETDS_DRIVER,
       std::to_string(instance.Port()), c.encryption, test::ListQuery()},
      "");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("first=1 again=" + std::to_string(kDatabases + 2)), std::string::npos)
      << result.out;
  EXPECT_TRUE(instance.Server().WaitForLog(c.logged)) << instance.Server().Log();
}

// The same server version appears twice because the client's setting decides the log text:
// "require" must give "(TLS)", while "request" must give "(TLS no login)", Portuguese for TLS at
// the login.
INSTANTIATE_TEST_SUITE_P(Servers, PyodbcTest,
                         testing::Values(PyodbcCase{"15.0.2000.5", "require", "(TLS), login"},
                                         PyodbcCase{"15.0.2000.5", "request",
                                                    "(TLS no login), login"},
                                         PyodbcCase{"8.00.2039", "request", "login 'VELMORA'"}));

}  // namespace
