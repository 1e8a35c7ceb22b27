// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include "platform/sql/odbc_connection.h"

namespace platform::sql {
namespace {

using testing::HasSubstr;

TEST(MissingPluginTest, OpenRaisesAndStatementsRaise) {
  OdbcConnection connection("SQLite3");
  try {
    connection.OpenOdbc("DRIVER={SQLite3};Database=:memory:");
    ADD_FAILURE() << "opened without the QODBC plug-in";
  } catch (const DatabaseError& error) {
    EXPECT_THAT(error.what(), HasSubstr("QODBC"));
  }
  EXPECT_FALSE(connection.IsConnected());
  EXPECT_THROW(connection.Fetch("SELECT 1", {}), DatabaseError);
}

}  // namespace
}  // namespace platform::sql

// No plug-in folder at all, as on a machine where the QODBC plug-in was not installed.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  QCoreApplication::setLibraryPaths(QStringList());
  return RUN_ALL_TESTS();
}
