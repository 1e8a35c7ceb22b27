// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "storage_fixture.h"

namespace {

// What the server refuses about its system databases and names, leaving the catalogue as it was.
TEST(SystemDatabasesTest, RefusedStatementsChangeNothing) {
  test::StorageFixture fixture;
  // With a real backup in place, the RESTORE refusals come from the target's name and not from a
  // missing file.
  fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
  const std::string backup = fixture.BackupFile().string();
  // One character past the limit of 128, which the last check of this test takes exactly.
  const std::string longName(129, 'n');
  // The mixed capitals are deliberate cases: system names and existing databases are matched
  // without regard to case, so vendas collides with Vendas.
  const std::pair<std::string, int> cases[] = {
      {"RESTORE DATABASE master FROM DISK = '" + backup + "'", 3108},
      {"RESTORE DATABASE MASTER FROM DISK = '" + backup + "' WITH REPLACE", 3108},
      {"RESTORE DATABASE tempdb FROM DISK = '" + backup + "' WITH REPLACE", 3147},
      {"BACKUP DATABASE TempDB TO VendasDEV", 3147},
      {"DROP DATABASE master", 3708},
      {"DROP DATABASE Model", 3708},
      {"DROP DATABASE MSDB", 3708},
      {"DROP DATABASE tempdb", 3708},
      {"CREATE DATABASE vendas", 1801},
      {"CREATE DATABASE MASTER", 1801},
      {"CREATE DATABASE " + longName, 103},
      {"DROP DATABASE [" + longName + "]", 103},
  };
  const std::filesystem::path catalogue = platform::local::CatalogueFile(fixture.Instance());
  // Read after the setup, so the byte comparison covers the refused statements alone.
  const std::string before = test::ReadAll(catalogue);
  for (const auto& [statement, error] : cases) {
    EXPECT_EQ(fixture.ErrorNumberOf(statement), error) << statement;
  }
  EXPECT_EQ(test::ReadAll(catalogue), before);
  // Comes after the comparison because this create succeeds and changes the catalogue.
  EXPECT_EQ(fixture.ErrorNumberOf("CREATE DATABASE " + std::string(128, 'n')), 0);
}

TEST(SystemDatabasesTest, TooLongANameIsReportedByItsStart) {
  test::StorageFixture fixture;
  try {
    fixture.Run("CREATE DATABASE " + std::string(140, 'x'));
    FAIL() << "a 140-character name was taken";
  } catch (const platform::local::ServerError& error) {
    EXPECT_EQ(error.Level(), 15);
    // Only the first 128 of the 140 characters are quoted back in the message.
    EXPECT_EQ(std::string(error.what()), "The identifier that starts with '" +
                                             std::string(128, 'x') +
                                             "' is too long. Maximum length is 128.");
  }
}

}  // namespace
