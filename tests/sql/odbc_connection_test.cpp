// SPDX-License-Identifier: MIT
#include "platform/sql/odbc_connection.h"
#include "driver_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

namespace platform::sql {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using Row = std::vector<std::optional<std::string>>;

// Each test gets a fresh SQLite database file reached through the SQLite3 ODBC driver.
class OdbcConnectionTest : public testing::Test {
 protected:
  // Exercises the ODBC connection against a real SQLite driver, so that SQL, parameters, NULLs and
  // errors make the full trip through the driver manager. SetUp opens a database file in a
  // temporary folder and creates the table the fixture's tests fill and query, so each begins with
  // an empty one. OpenOdbc takes a finished ODBC string, while Open takes an OLE DB one and relies
  // on the driver named in the constructor. The tests at the end use connections of their own to
  // look at the state before, after and without a successful open.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    connection_.OpenOdbc(ConnectionStringFor(folder_.filePath(QStringLiteral("test.db"))));
    connection_.Execute("CREATE TABLE people (id INTEGER, name TEXT, city TEXT)", {});
  }

  static std::string ConnectionStringFor(const QString& file) {
    return "DRIVER={SQLite3};Database=" + testing_support::DriverPath(file);
  }

  std::string DatabaseFile() const {
    return folder_.filePath(QStringLiteral("test.db")).toStdString();
  }

  QTemporaryDir folder_;
  // Declared after folder_ so that it is destroyed first: the database is closed before the folder
  // holding its file is removed.
  OdbcConnection connection_{"SQLite3"};
};

TEST_F(OdbcConnectionTest, FetchCopiesEveryRowWithNullsAndUtf8) {
  connection_.Execute(
      "INSERT INTO people VALUES (1, 'Ação', 'São Paulo'), (2, NULL, 'Rio'), (3, 'Zé', NULL)", {});

  const RowSet rows = connection_.Fetch("SELECT id, name, city FROM people ORDER BY id", {});

  EXPECT_THAT(rows.columns, ElementsAre("id", "name", "city"));
  // Values come back as text whatever the column's type, so the integer 1 reads "1", and NULL is
  // nullopt, distinct from an empty string.
  EXPECT_THAT(rows.rows, ElementsAre(Row{"1", "Ação", "São Paulo"}, Row{"2", std::nullopt, "Rio"},
                                     Row{"3", "Zé", std::nullopt}));
}

TEST_F(OdbcConnectionTest, FetchOfNoRowsKeepsTheColumns) {
  const RowSet rows = connection_.Fetch("SELECT name AS CATALOG_NAME FROM people", {});

  // The column names must come from the statement itself, alias included, as there is no row to
  // take them from.
  EXPECT_THAT(rows.columns, ElementsAre("CATALOG_NAME"));
  EXPECT_THAT(rows.rows, IsEmpty());
}

TEST_F(OdbcConnectionTest, BindsNamedParametersByName) {
  // The parameters are listed in another order than their placeholders; bound by position, "Belém"
  // would land in id. The quote in "D'Ávila" would break the statement if values were pasted into
  // its text.
  connection_.Execute("INSERT INTO people VALUES (:ID, :NAME, :CITY)",
                      {{"CITY", "Belém"}, {"NAME", "D'Ávila"}, {"ID", "7"}});
  // Shares the city with row 7, so the query below finds one row only if both parameters are
  // applied.
  connection_.Execute("INSERT INTO people VALUES (8, 'Other', 'Belém')", {});

  const RowSet rows =
      connection_.Fetch("SELECT id, name FROM people WHERE city = :CITY AND name = :NAME",
                        {{"NAME", "D'Ávila"}, {"CITY", "Belém"}});

  EXPECT_THAT(rows.rows, ElementsAre(Row{"7", "D'Ávila"}));
}

TEST_F(OdbcConnectionTest, ExecuteTakesAStatementThatReturnsRows) {
  connection_.Execute("INSERT INTO people VALUES (1, 'a', 'b'), (2, 'c', 'd')", {});

  // The rows are never read. A result left open could keep the table locked, so the DROP that
  // follows also shows that Execute lets go of it.
  connection_.Execute("SELECT * FROM people", {});
  connection_.Execute("DROP TABLE people", {});

  EXPECT_THROW(connection_.Fetch("SELECT * FROM people", {}), DatabaseError);
}

// The statement runs to its end, its error raised; this driver, like Qt's, reports no messages.
TEST_F(OdbcConnectionTest, ExecuteWithMessagesRunsTheStatementAndRaisesItsError) {
  std::vector<std::string> messages;
  const MessageSink sink = [&](const std::string& message) { messages.push_back(message); };
  connection_.ExecuteWithMessages("INSERT INTO people VALUES (1, 'a', 'b')", sink);
  EXPECT_THAT(connection_.Fetch("SELECT id FROM people", {}).rows, ElementsAre(Row{"1"}));
  EXPECT_THROW(connection_.ExecuteWithMessages("INSERT INTO nobody VALUES (1)", sink),
               DatabaseError);
  EXPECT_THAT(messages, IsEmpty());
}

TEST_F(OdbcConnectionTest, WritesReachTheDatabaseFile) {
  connection_.Execute("INSERT INTO people VALUES (1, 'Ação', NULL)", {});

  OdbcConnection other("SQLite3");
  // The first connection is still open here, so the row is visible only if its insert was
  // committed at once.
  other.OpenOdbc(ConnectionStringFor(QString::fromStdString(DatabaseFile())));

  EXPECT_THAT(other.Fetch("SELECT name FROM people", {}).rows, ElementsAre(Row{"Ação"}));
}

struct FailingStatement {
  const char* statement;
  Parameters parameters;
  const char* driverMessage;
};

class OdbcConnectionFailureTest : public OdbcConnectionTest,
                                  public testing::WithParamInterface<FailingStatement> {};

TEST_P(OdbcConnectionFailureTest, RaisesTheDriversMessage) {
  const FailingStatement& row = GetParam();
  // Both calls have to report the failure with the driver's own text, so each statement runs once
  // through either.
  for (const bool fetch : {true, false}) {
    try {
      if (fetch) {
        connection_.Fetch(row.statement, row.parameters);
      } else {
        connection_.Execute(row.statement, row.parameters);
      }
      ADD_FAILURE() << "no error for " << row.statement;
    } catch (const DatabaseError& error) {
      EXPECT_THAT(error.what(), HasSubstr(row.driverMessage));
    }
  }
  // A failed statement must not close the connection.
  EXPECT_TRUE(connection_.IsConnected());
}

// The last row repeats the missing table with a parameter, so the error is also checked on a
// statement that binds values.
INSTANTIATE_TEST_SUITE_P(
    Cases, OdbcConnectionFailureTest,
    testing::Values(FailingStatement{"SELECT * FROM missing_table", {}, "no such table"},
                    FailingStatement{"SELEC 1", {}, "syntax error"},
                    FailingStatement{"SELECT * FROM missing_table WHERE id = :ID",
                                     {{"ID", "1"}},
                                     "no such table"}));

TEST(OdbcConnectionOpenTest, IsConnectedOnlyAfterASuccessfulOpen) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  OdbcConnection connection("SQLite3");
  EXPECT_FALSE(connection.IsConnected());

  connection.OpenOdbc("DRIVER={SQLite3};Database=" +
                      testing_support::DriverPath(folder.filePath(QStringLiteral("open.db"))));

  EXPECT_TRUE(connection.IsConnected());
}

TEST(OdbcConnectionOpenTest, MissingDriverRaisesWithAMessage) {
  OdbcConnection connection("No Such ODBC Driver");
  try {
    // The OLE DB string names no ODBC driver, so the name expected in the message can only come
    // from the constructor.
    connection.Open(
        "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=localhost;Packet Size=4096");
    ADD_FAILURE() << "opened with a driver that does not exist";
  } catch (const DatabaseError& error) {
    EXPECT_THAT(std::string(error.what()), Not(IsEmpty()));
    EXPECT_THAT(error.what(), HasSubstr("No Such ODBC Driver"));
  }
  EXPECT_FALSE(connection.IsConnected());
}

TEST(OdbcConnectionOpenTest, StatementsBeforeOpenRaise) {
  OdbcConnection connection("SQLite3");

  // Without an open connection a statement raises the same error type as a failed one, so callers
  // need only one handler.
  EXPECT_THROW(connection.Fetch("SELECT 1", {}), DatabaseError);
  EXPECT_THROW(connection.Execute("SELECT 1", {}), DatabaseError);
}

}  // namespace
}  // namespace platform::sql
