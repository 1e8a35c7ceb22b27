// SPDX-License-Identifier: MIT
// Clients nobody here wrote against utilbd-server: tedious (npm) and pyodbc (Debian's
// python3-pyodbc, through FreeTDS's driver), with TLS for the whole session on 2005 and later, a
// reply cancelled after its first row, and the same connection listing again.
#include <gtest/gtest.h>

#include <filesystem>

#include "tool_run.h"
#include "wire_fixture.h"

namespace {

constexpr int kDatabases = 300;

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

class TediousTest : public testing::TestWithParam<TediousCase> {
 protected:
  void SetUp() override {
    if (std::string(UTILBD_NODE_PATH).find("NOTFOUND") != std::string::npos) {
      GTEST_SKIP() << "node is missing (package nodejs)";
    }
    if (!std::filesystem::exists(std::filesystem::path(UTILBD_NPM_CLIENTS) / "node_modules" /
                                 "tedious")) {
      GTEST_SKIP() << "tedious is not installed here: run tools/npm-clients";
    }
  }
};

TEST_P(TediousTest, ListsCancelsAfterTheFirstRowAndListsAgain) {
  const TediousCase& c = GetParam();
  test::WireInstance instance(c.version);
  AddLongNamedDatabases(instance);
  const test::ToolResult result = test::RunTool(
      UTILBD_NODE_PATH,
      {"--no-deprecation", std::string(UTILBD_SOURCE_DIR) + "/tests/wire/node/tedious_client.js",
       std::to_string(instance.Port()), c.encrypt ? "true" : "false", test::ListQuery()},
      "", {{"NODE_PATH", std::string(UTILBD_NPM_CLIENTS) + "/node_modules"}});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("cancelled=yes again=" + std::to_string(kDatabases + 2)),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(instance.Server().WaitForLog(c.logged)) << instance.Server().Log();
}

INSTANTIATE_TEST_SUITE_P(Servers, TediousTest,
                         testing::Values(TediousCase{"15.0.2000.5", true, "(TLS), login 'VELMORA'"},
                                         TediousCase{"15.0.2000.5", false, "login 'VELMORA'"},
                                         TediousCase{"8.00.2039", false, "login 'VELMORA'"}));

struct PyodbcCase {
  const char* version;
  const char* encryption;  // FreeTDS's
  const char* logged;
};

class PyodbcTest : public testing::TestWithParam<PyodbcCase> {
 protected:
  void SetUp() override {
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

INSTANTIATE_TEST_SUITE_P(Servers, PyodbcTest,
                         testing::Values(PyodbcCase{"15.0.2000.5", "require", "(TLS), login"},
                                         PyodbcCase{"15.0.2000.5", "request",
                                                    "(TLS no login), login"},
                                         PyodbcCase{"8.00.2039", "request", "login 'VELMORA'"}));

}  // namespace
