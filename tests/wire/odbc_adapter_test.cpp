// SPDX-License-Identifier: MIT
// The program's ODBC adapter, unchanged, with FreeTDS's driver and a SQL login against
// utilbd-server: the statements the program sends, as it sends them. The connection string is
// the test's own (OpenOdbc, test::SqlLogin), which names the server's port.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "catalogue/server_commands.h"
#include "catalogue/server_facts.h"
#include "platform/sql/odbc_connection.h"
#include "wire_fixture.h"

namespace {

// The parameter is the product version the server is started with, which the version query must
// give back.
class OdbcAdapterTest : public testing::TestWithParam<const char*> {};

TEST_P(OdbcAdapterTest, ListsSetsTheDefaultDatabaseAndDropsOneWithASqlLogin) {
  test::WireInstance instance(GetParam());
  platform::sql::OdbcConnection connection("FreeTDS");
  connection.OpenOdbc(test::SqlLogin(instance.Port()));
  ASSERT_TRUE(connection.IsConnected());

  const platform::RowSet facts = connection.Fetch(std::string(catalogue::kServerVersionQuery), {});
  ASSERT_EQ(facts.rows.size(), 1u);
  EXPECT_EQ(facts.rows[0][0], GetParam());

  // The order ignores case: by byte value, the capital V of Vendas would sort before estoque.
  const platform::RowSet names = connection.Fetch(test::ListQuery(), {});
  ASSERT_EQ(names.rows.size(), 2u);
  EXPECT_EQ(names.columns[0], "CATALOG_NAME");
  EXPECT_EQ(names.rows[0][0], "estoque");
  EXPECT_EQ(names.rows[1][0], "Vendas");

  // The statement's values are bound by name. The result is then read through the engine, so the
  // check does not depend on the connection that made the change.
  connection.Execute(
      std::string(catalogue::kSetDefaultDatabaseStatement),
      {{"P_LOGIN", std::string(catalogue::kApplicationLogin)}, {"P_DATABASE", "Vendas"}});
  EXPECT_EQ(instance.Engine().CheckLogin(test::kLogin, test::kPassword), "Vendas");
  // A server error has to arrive as a DatabaseError that still names the database. ADD_FAILURE is
  // reached only when Execute returns normally.
  try {
    connection.Execute(
        std::string(catalogue::kSetDefaultDatabaseStatement),
        {{"P_LOGIN", std::string(catalogue::kApplicationLogin)}, {"P_DATABASE", "nenhuma"}});
    ADD_FAILURE() << "a missing database was accepted";
  } catch (const platform::DatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("nenhuma"), std::string::npos) << error.what();
  }

  // The drop goes through ODBC and the list comes from the engine, which shows that the change
  // reached the instance itself.
  connection.Execute(catalogue::DropDatabaseStatement("estoque"), {});
  const auto left = instance.Engine().Run(test::ListQuery(), {}, "master");
  ASSERT_EQ(left.rows.rows.size(), 1u);
  EXPECT_EQ(left.rows.rows[0][0], "Vendas");
}

// The whole test runs once for each version, with an instance of its own, so the drop in one run
// does not affect the other.
INSTANTIATE_TEST_SUITE_P(Servers, OdbcAdapterTest, testing::Values("8.00.2039", "15.0.2000.5"));

// Every row as Qt's driver reads it, value by value: what Fetch must give.
std::vector<std::vector<std::optional<std::string>>> RowsAsQtReadsThem(
    const std::string& connectionString, const std::string& statement) {
  std::vector<std::vector<std::optional<std::string>>> rows;
  {
    QSqlDatabase database =
        QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("qt"));
    database.setDatabaseName(QString::fromStdString(connectionString));
    EXPECT_TRUE(database.open());
    QSqlQuery query(database);
    query.setForwardOnly(true);
    EXPECT_TRUE(query.exec(QString::fromStdString(statement)));
    while (query.next()) {
      auto& row = rows.emplace_back();
      for (int column = 0; column < query.record().count(); ++column) {
        row.push_back(query.isNull(column)
                          ? std::nullopt
                          : std::optional(query.value(column).toString().toStdString()));
      }
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("qt"));
  return rows;
}

// The statements' columns cover every type the server answers with, NULL in each, a text longer
// than one piece of a read and characters beyond Latin-1; results of texts alone, read a block
// of rows at a time, among them a list of more rows than a block holds.
TEST(OdbcAdapterValuesTest, FetchGivesEachValueAsQtsDriverReadsIt) {
  test::WireInstance instance("15.0.2000.5");
  for (int i = 0; i < 300; ++i) {
    instance.Engine().Run("CREATE DATABASE Base" + std::to_string(i), {}, "master");
  }
  const std::string file = instance.BackupOf("Vendas");
  const std::string longText(3000, 'x');
  const std::vector<std::string> statements = {
      test::ListQuery(),
      "SELECT CONVERT(NVARCHAR(4000), N'" + longText +
          "ção😀') AS n, CONVERT(NVARCHAR(1), NULL) AS e, CONVERT(CHAR(5), 'ab') AS c, "
          "CONVERT(VARCHAR(10), 'Ação') AS v, CONVERT(NCHAR(3), N'é') AS nc",
      "RESTORE HEADERONLY FROM DISK = '" + file + "'",
      "RESTORE FILELISTONLY FROM DISK = '" + file + "'",
      "SELECT CONVERT(INT, -7) AS i, CONVERT(SMALLINT, 300) AS s, CONVERT(TINYINT, 255) AS t, "
      "CONVERT(BIGINT, 9007199254740993) AS b, CONVERT(BIT, 1) AS f, "
      "CONVERT(DATETIME, '2024-02-29 23:59:58.997') AS d, CONVERT(CHAR(5), 'ab') AS c, "
      "CONVERT(VARCHAR(10), 'Ação') AS v, CONVERT(NCHAR(3), N'é') AS nc, "
      "CONVERT(NVARCHAR(4000), N'" +
          longText + "ção😀') AS n",
      "SELECT CONVERT(INT, NULL) AS i, CONVERT(BIT, NULL) AS f, CONVERT(DATETIME, NULL) AS d, "
      "CONVERT(VARCHAR(1), NULL) AS v, CONVERT(NVARCHAR(1), NULL) AS n"};
  platform::sql::OdbcConnection connection("FreeTDS");
  connection.OpenOdbc(test::SqlLogin(instance.Port()));
  for (const std::string& statement : statements) {
    const auto expected = RowsAsQtReadsThem(test::SqlLogin(instance.Port()), statement);
    ASSERT_FALSE(expected.empty()) << statement;
    EXPECT_EQ(connection.Fetch(statement, {}).rows, expected) << statement;
  }
}

// The refusal is raised by OpenOdbc itself, and the connection object must report itself as not
// connected afterwards.
TEST(OdbcAdapterLoginTest, AWrongPasswordIsTheServersRefusal) {
  test::WireInstance instance;
  platform::sql::OdbcConnection connection("FreeTDS");
  try {
    connection.OpenOdbc(test::SqlLogin(instance.Port(), "errada"));
    ADD_FAILURE() << "a wrong password was accepted";
  } catch (const platform::DatabaseError& error) {
    // The text is searched for, not compared whole, so whatever the driver puts around the
    // server's message does not matter.
    EXPECT_NE(std::string(error.what()).find("Login failed for user 'VELMORA'"), std::string::npos)
        << error.what();
  }
  EXPECT_FALSE(connection.IsConnected());
}

}  // namespace
