// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <thread>

#include "platform/local/engine/local_server.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/sqlite_database.h"
#include "temporary_instance.h"

namespace {

using platform::local::LocalServer;

constexpr int kDatabasesPerWriter = 15;

void CreateDatabases(const std::filesystem::path& instance, const std::string& prefix) {
  LocalServer server(instance);
  for (int i = 0; i < kDatabasesPerWriter; ++i) {
    server.Run("CREATE DATABASE " + prefix + std::to_string(i), {}, "master");
    server.Run("EXEC SP_ADDUMPDEVICE 'DISK','" + prefix + std::to_string(i) + "DEV', 'x.bak'", {},
               "master");
  }
}

TEST(ConcurrencyTest, TwoWritersWithTheirOwnConnectionsLoseNothing) {
  test::TemporaryFolder folder;
  const auto instance = folder.Path() / "server";
  std::thread first(CreateDatabases, instance, "PRIMEIRA");
  std::thread second(CreateDatabases, instance, "SEGUNDA");
  first.join();
  second.join();

  platform::local::Catalogue catalogue(instance);
  for (const char* prefix : {"PRIMEIRA", "SEGUNDA"}) {
    for (int i = 0; i < kDatabasesPerWriter; ++i) {
      const std::string name = prefix + std::to_string(i);
      EXPECT_TRUE(catalogue.FindDatabase(name).has_value()) << name;
      EXPECT_TRUE(catalogue.FindDevice(name + "DEV").has_value()) << name;
    }
  }
  EXPECT_EQ(catalogue.Databases().size(), 6u + 2 * kDatabasesPerWriter);
}

TEST(ConcurrencyTest, ALockedCatalogueTimesOutWithTheServersMessageAndChangesNothing) {
  test::TemporaryInstance instance;
  platform::local::SqliteDatabase other(platform::local::CatalogueFile(instance.Folder()),
                                        platform::local::SqliteDatabase::Mode::kReadWriteCreate);
  other.Execute("BEGIN EXCLUSIVE");
  try {
    instance.Run("CREATE DATABASE NOVA");
    FAIL() << "ran on a locked catalogue";
  } catch (const platform::local::ServerError& error) {
    EXPECT_EQ(error.Number(), 1222);
    EXPECT_STREQ(error.what(), "Lock request time out period exceeded.");
  }
  other.Execute("ROLLBACK");
  EXPECT_FALSE(
      std::filesystem::exists(platform::local::DataFolder(instance.Folder()) / "NOVA.mdf"));
  EXPECT_EQ(instance.ErrorNumberOf("CREATE DATABASE NOVA"), 0);
}

}  // namespace
