// SPDX-License-Identifier: MIT
// The query cursor of the window's rules over a real ODBC driver and a real file.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "catalogue/query.h"
#include "driver_path.h"
#include "platform/sql/odbc_connection.h"

namespace {

// Runs catalogue::Query cursors against a SQLite file that SetUp creates afresh for each test,
// through the ODBC connection they share. The three rows carry sizes 1 to 3, so ordering or
// filtering by them gives known answers. The tests walk and search an open cursor, reopen one with
// new parameters, and open one that must fail.
class QueryOverOdbc : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    connection_.OpenOdbc(
        "DRIVER={SQLite3};Database=" +
        testing_support::DriverPath(folder_.filePath(QStringLiteral("catalogue.db"))));
    connection_.Execute("CREATE TABLE sysdatabases (name TEXT, size INTEGER)", {});
    connection_.Execute(
        "INSERT INTO sysdatabases VALUES ('Vendas', 1), ('estoque', 2), ('Ação', 3)", {});
  }

  // Declared before the connection so that it is destroyed after it: the database file is closed
  // before its folder is deleted.
  QTemporaryDir folder_;
  platform::sql::OdbcConnection connection_{"SQLite3"};
};

TEST_F(QueryOverOdbc, WalksTheLocalCopyAndStaysOnTheLastRow) {
  catalogue::Query query(connection_,
                         "SELECT name AS CATALOG_NAME FROM sysdatabases ORDER BY size");
  query.Open();
  connection_.Execute("DELETE FROM sysdatabases", {});  // the connection is free; the copy stays
  std::vector<std::string> names;
  for (; !query.Eof(); query.Next()) names.push_back(query.FieldAsText("CATALOG_NAME"));
  EXPECT_EQ(names, (std::vector<std::string>{"Vendas", "estoque", "Ação"}));
  EXPECT_EQ(query.FieldAsText("CATALOG_NAME"), "Ação");
  // The search ignores case and goes back from the end of the rows to the second one.
  EXPECT_TRUE(query.Locate("CATALOG_NAME", "ESTOQUE"));
  EXPECT_EQ(query.FieldAsText("CATALOG_NAME"), "estoque");
  EXPECT_FALSE(query.Locate("CATALOG_NAME", "MASTER"));
  EXPECT_FALSE(query.Locate("NO_SUCH_COLUMN", "Vendas"));
}

TEST_F(QueryOverOdbc, ReopensWithANewParameterValue) {
  catalogue::Query query(connection_, "SELECT size FROM sysdatabases WHERE name = :P_NAME");
  query.SetParameter("P_NAME", "Vendas");
  query.Open();
  EXPECT_EQ(query.FieldAsText("size"), "1");
  query.Close();
  query.SetParameter("P_NAME", "Ação");
  query.Open();
  EXPECT_EQ(query.FieldAsText("size"), "3");
  query.Close();
  // Put into the statement as text, this value would make the condition true for every row; bound
  // as data, it is a name no row has.
  query.SetParameter("P_NAME", "x' OR '1'='1");
  query.Open();
  EXPECT_TRUE(query.Eof());
}

TEST_F(QueryOverOdbc, AFailingStatementRaisesTheDriversMessage) {
  catalogue::Query query(connection_, "SELECT name FROM no_such_table");
  try {
    query.Open();
    FAIL() << "no error";
  } catch (const platform::DatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("no_such_table"), std::string::npos) << error.what();
  }
  EXPECT_FALSE(query.IsOpen());
}

}  // namespace
