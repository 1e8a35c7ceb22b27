// SPDX-License-Identifier: MIT
// The program's ODBC adapter, unchanged, with FreeTDS's driver and a SQL login against
// utilbd-server: the statements the program sends, as it sends them. The connection string is
// the test's own (OpenOdbc, test::SqlLogin), which names the server's port.
#include <gtest/gtest.h>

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
