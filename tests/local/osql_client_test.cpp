// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/local/client/osql_options.h"
#include "process_run.h"
#include "temporary_instance.h"

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs the real client on a fresh instance created with a known SA password.
class OsqlClientTest : public ::testing::Test {
 protected:
  // Each call is a new process, but calls within one test share the folder: the first creates the
  // instance and later ones find what earlier ones did. The SA password counts at that creation.
  // The extra variables are taken by value because two more are added to them.
  test::ProcessResult Osql(const std::vector<std::string>& arguments, Environment extra = {}) {
    extra.emplace_back("UTILBD_INSTANCE", (folder_.Path() / "server").string());
    extra.emplace_back("UTILBD_SA_PASSWORD", "S3nha");
    return test::RunProcess(UTILBD_OSQL_PATH, arguments, extra);
  }

  // GoogleTest builds a new fixture object for each test, so no test sees the databases or logins
  // of another.
  test::TemporaryFolder folder_;
};

TEST_F(OsqlClientTest, PrintsRowsAsATable) {
  const auto result = Osql({"-E", "-Q",
                            "SELECT CATALOG_NAME = NAME, DESCRIPTION = "
                            "CONVERT(NVARCHAR(1),NULL) FROM MASTER.DBO.SYSDATABASES "
                            "WHERE NAME NOT IN ('MASTER','MODEL','MSDB','TEMPDB') "
                            "ORDER BY NAME"});
  EXPECT_EQ(result.exitCode, 0);
  // Each line starts with a space, and a column is as wide as its heading when the values are
  // shorter: 11 dashes under DESCRIPTION, and NULL followed by 7 spaces. The order ignores case,
  // as a comparison by bytes would put "Vendas" before "estoque".
  EXPECT_EQ(result.out,
            " CATALOG_NAME DESCRIPTION\n"
            " ------------ -----------\n"
            " estoque      NULL       \n"
            " Vendas       NULL       \n"
            "\n(2 rows affected)\n");
}

TEST_F(OsqlClientTest, PrintsErrorsTheWayTheRealClientDoesAndFails) {
  const auto result = Osql({"-E", "-Q", "DROP DATABASE nada"});
  EXPECT_NE(result.exitCode, 0);
  // The name of the server stands between the two parts compared and depends on the machine, so
  // the text is checked from its start and from its end.
  EXPECT_TRUE(result.out.starts_with("Msg 3701, Level 11, State 5, Server ")) << result.out;
  EXPECT_TRUE(result.out.ends_with(
      ", Line 1\nCannot drop the database 'nada', because it does not exist in the system "
      "catalog.\n"))
      << result.out;
}

TEST_F(OsqlClientTest, SaLogsInWithTheRightPasswordFromTheOptionOrTheEnvironment) {
  // Fails even after a good login, because there is no such device. The exit status is therefore
  // non-zero in every row, and only the message tells a refused login from a statement that ran.
  const std::string query = "EXEC SP_DROPDEVICE 'nenhum'";
  struct Case {
    std::vector<std::string> arguments;
    Environment environment;
    bool logsIn;
  };
  // The fourth row fixes the precedence: with a wrong -P the right OSQLPASSWORD is not tried. The
  // variable is used only when there is no -P, and it is compared with regard to case as well.
  const Case cases[] = {
      {{"-USA", "-PS3nha", "-Q", query}, {}, true},
      {{"-U", "sa", "-P", "S3nha", "-Q", query}, {}, true},
      {{"-USA", "-Q", query}, {{"OSQLPASSWORD", "S3nha"}}, true},
      {{"-USA", "-Perrada", "-Q", query}, {{"OSQLPASSWORD", "S3nha"}}, false},
      {{"-USA", "-Q", query}, {{"OSQLPASSWORD", "s3nha"}}, false},
      {{"-USA", "-Q", query}, {}, false},
      {{"-UNINGUEM", "-PS3nha", "-Q", query}, {}, false},
  };
  for (const Case& c : cases) {
    const auto result = Osql(c.arguments, c.environment);
    EXPECT_NE(result.exitCode, 0);
    const bool refused = result.out.find("Msg 18456, Level 14, State 1") != std::string::npos;
    EXPECT_EQ(refused, !c.logsIn) << result.out;
    if (!c.logsIn) {
      // Cuts "-U" off the first argument, so "-UNINGUEM" gives NINGUEM. This needs the rows that
      // are refused to write the name joined to the option; the one row that separates them logs
      // in.
      EXPECT_NE(result.out.find("Login failed for user '" + c.arguments[0].substr(2) + "'."),
                std::string::npos)
          << result.out;
    } else {
      EXPECT_NE(result.out.find("The device 'nenhum' does not exist."), std::string::npos);
    }
  }
}

TEST_F(OsqlClientTest, AnAddedLoginLogsInWithItsPassword) {
  // Adding the login is done over the trusted connection. ASSERT ends the test if it fails, as the
  // checks below would then say nothing about passwords.
  ASSERT_EQ(Osql({"-E", "-Q", "SP_ADDLOGIN VELMORA, secret, VENDAS, BRAZILIAN"}).exitCode, 0);
  EXPECT_EQ(Osql({"-UVELMORA", "-Psecret", "-Q", "EXEC SP_DEFAULTDB 'VELMORA','estoque'"}).out,
            "Default database changed.\n");
  // The same command with one letter of the password in another case: only the login can make it
  // fail, as the line before has just run the statement.
  EXPECT_NE(Osql({"-UVELMORA", "-PSecret", "-Q", "EXEC SP_DEFAULTDB 'VELMORA','estoque'"}).exitCode,
            0);
}

TEST_F(OsqlClientTest, DatabaseOptionChoosesTheCurrentDatabase) {
  ASSERT_EQ(Osql({"-E", "-Q", "SP_ADDLOGIN VELMORA, secret, VENDAS, BRAZILIAN"}).exitCode, 0);
  EXPECT_EQ(Osql({"-E", "-d", "vendas", "-Q", "SP_ADDUSER VELMORA"}).out,
            "Granted database access to 'VELMORA'.\n");
  // Error 15023 on the second run shows that both runs worked in the same database, where the user
  // added by the first is still found.
  EXPECT_NE(Osql({"-E", "-d", "vendas", "-Q", "SP_ADDUSER VELMORA"}).out.find("Msg 15023"),
            std::string::npos);
  // The login exists, so what fails here is the choice of the database, before the statement is
  // run.
  const auto missing = Osql({"-E", "-d", "Sumiu", "-Q", "SP_ADDUSER VELMORA"});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.out.find("Msg 911, Level 16, State 1"), std::string::npos) << missing.out;
}

TEST(OsqlOptionsTest, ReadsTheOptionsTheScriptsUse) {
  // Covers both ways of giving a value: joined to the option, as in "-USA", and as the next
  // argument, as in "-d" "VENDAS". A query with a space arrives as one argument.
  const auto options =
      platform::local::ParseOsqlOptions({"-USA", "-Psecret", "-d", "VENDAS", "-Q", "x y"});
  EXPECT_FALSE(options.trusted);
  EXPECT_EQ(options.login, "SA");
  EXPECT_EQ(options.password, "secret");
  EXPECT_EQ(options.database, "VENDAS");
  EXPECT_EQ(options.query, "x y");
  // A bare -P means an empty password. It must not take the next argument as its value, or "-Q"
  // would become the password and the query would be lost.
  EXPECT_EQ(platform::local::ParseOsqlOptions({"-USA", "-P", "-Q", "x"}).password, "");
  EXPECT_TRUE(platform::local::ParseOsqlOptions({"-E", "-Q", "x"}).trusted);
  EXPECT_FALSE(platform::local::ParseOsqlOptions({"-E", "-Q", "x"}).abortOnError);
  EXPECT_TRUE(platform::local::ParseOsqlOptions({"-E", "-b", "-Q", "x"}).abortOnError);
}

// -b is what a script tests with IF ERRORLEVEL: a refused statement is exit status 1.
TEST_F(OsqlClientTest, WithBAServerErrorIsTheExitStatus) {
  const auto refused = Osql({"-E", "-b", "-Q", "DROP DATABASE nada"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.out.find("Msg 3701, Level 11"), std::string::npos) << refused.out;
  // With -b a statement that succeeds still has to end in 0, or a script could not tell the two
  // apart.
  const auto done = Osql({"-E", "-b", "-Q", "CREATE DATABASE nova"});
  EXPECT_EQ(done.exitCode, 0) << done.out;
}

TEST(OsqlOptionsTest, RefusesWhatTheClientDoesNotKnow) {
  // Options are told apart by case, so -e, -q, -D and -B are unknown although -E, -Q, -d and -b
  // exist. -E and -b take no value, so text joined to them is refused instead of being ignored. An
  // option with its value missing, a word without a dash and a command line without a query are
  // refused too.
  const std::vector<std::vector<std::string>> refused = {{"-e", "-Q", "x"},
                                                         {"-E", "-q", "x"},
                                                         {"-E", "-D", "x", "-Q", "x"},
                                                         {"-E"},
                                                         {"-E", "-Q"},
                                                         {"-E", "Q", "x"},
                                                         {"-Ex", "-Q", "x"},
                                                         {"-E", "-d"},
                                                         {"--E", "-Q", "x"},
                                                         {"-E", "-Q", "x", "--verbose"},
                                                         {"-E", "-bx", "-Q", "x"},
                                                         {"-E", "-B", "-Q", "x"}};
  for (const auto& arguments : refused) {
    // The second argument is shown only where there is one: the row with just "-E" has none, and
    // reading it would go past the end.
    EXPECT_THROW(platform::local::ParseOsqlOptions(arguments), platform::local::OsqlUsageError)
        << arguments[0] << " " << (arguments.size() > 1 ? arguments[1] : "");
  }
}

TEST_F(OsqlClientTest, UnknownOptionPrintsUsageAndFails) {
  const auto result = Osql({"-X", "-Q", "x"});
  EXPECT_NE(result.exitCode, 0);
  // Compares only the first line, as the usage text follows it. Were there no line break, find
  // would return npos and the whole output would be compared.
  EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "osql: unknown option -X");
}

}  // namespace
