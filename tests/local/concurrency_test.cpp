// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/local/engine/local_server.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_lock.h"
#include "platform/local/storage/file_handle.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/sqlite_database.h"
#include "temporary_instance.h"

namespace {

using platform::local::LocalServer;

// The final count uses this constant too, so changing it keeps the writers and the expected total
// in step.
constexpr int kDatabasesPerWriter = 15;

// Each caller opens its own LocalServer, so two threads running this share nothing but the
// instance folder on disk. An exception thrown here on a std::thread would end the whole test
// program rather than fail one test.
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
  // Nothing has opened the instance yet, so the two threads may also meet while creating it.
  std::thread first(CreateDatabases, instance, "PRIMEIRA");
  std::thread second(CreateDatabases, instance, "SEGUNDA");
  first.join();
  second.join();

  // Opened only after both joins, so a fresh catalogue reads what the writers left on disk.
  platform::local::Catalogue catalogue(instance);
  for (const char* prefix : {"PRIMEIRA", "SEGUNDA"}) {
    for (int i = 0; i < kDatabasesPerWriter; ++i) {
      const std::string name = prefix + std::to_string(i);
      EXPECT_TRUE(catalogue.FindDatabase(name).has_value()) << name;
      EXPECT_TRUE(catalogue.FindDevice(name + "DEV").has_value()) << name;
    }
  }
  // Six databases come from neither writer: 6 + 2 * 15 = 36. The total also catches a duplicate or
  // stray entry, which the lookups by name would let through.
  EXPECT_EQ(catalogue.Databases().size(), 6u + 2 * kDatabasesPerWriter);
}

TEST(ConcurrencyTest, ALockedCatalogueTimesOutWithTheServersMessageAndChangesNothing) {
  test::TemporaryInstance instance;
  platform::local::SqliteDatabase other(platform::local::CatalogueFile(instance.Folder()),
                                        platform::local::SqliteDatabase::Mode::kReadWriteCreate);
  // The production wait, shortened: the wait is the catalogue's, the answer the server's.
  LocalServer impatient(instance.Folder(), std::chrono::milliseconds(200));
  // The server was opened before this lock is taken, so the wait under test falls on the statement
  // and not on opening.
  other.Execute("BEGIN EXCLUSIVE");
  const auto started = std::chrono::steady_clock::now();
  try {
    impatient.Run("CREATE DATABASE NOVA", {}, "master");
    FAIL() << "ran on a locked catalogue";
  } catch (const platform::local::ServerError& error) {
    EXPECT_EQ(error.Number(), 1222);
    EXPECT_STREQ(error.what(), "Lock request time out period exceeded.");
  }
  // A wait of 200 ms leaves ample room below five seconds on a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  // The lock must go before the last check, which creates the same database and expects no error.
  other.Execute("ROLLBACK");
  EXPECT_FALSE(
      std::filesystem::exists(platform::local::DataFolder(instance.Folder()) / "NOVA.mdf"));
  EXPECT_EQ(instance.ErrorNumberOf("CREATE DATABASE NOVA"), 0);
}

// The order of the files is unspecified, and the iterator throws when the instance has no locks
// folder.
std::vector<std::filesystem::path> LockFiles(const std::filesystem::path& instance) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(instance / "locks")) {
    if (entry.path().filename() != "staging.lock") files.push_back(entry.path());
  }
  return files;
}

// Names that come and go, or never come, leave no lock file; existing ones keep theirs.
TEST(ConcurrencyTest, OnlyExistingDatabasesKeepLockFiles) {
  test::TemporaryInstance instance;
  instance.Run("CREATE DATABASE Fica");
  // Counted after Fica exists, so its own lock file is part of the baseline that the failures
  // below must leave unchanged.
  const std::size_t kept = LockFiles(instance.Folder()).size();
  for (int i = 0; i < 5; ++i) {
    instance.Run("CREATE DATABASE Passa" + std::to_string(i));
    instance.Run("DROP DATABASE Passa" + std::to_string(i));
  }
  EXPECT_EQ(instance.ErrorNumberOf("DROP DATABASE Nunca"), 3701);
  EXPECT_EQ(instance.ErrorNumberOf("CREATE DATABASE Fica"), 1801);
  // An empty file takes the place of the new database's data file, so this creation fails on the
  // file and not on the name.
  std::ofstream{platform::local::DataFolder(instance.Folder()) / "Ocupado.mdf"};
  EXPECT_NE(instance.ErrorNumberOf("CREATE DATABASE Ocupado"), 0);
  const std::string missing = (instance.Folder() / "nenhum.bak").string();
  EXPECT_EQ(instance.ErrorNumberOf("RESTORE DATABASE Restaurada FROM DISK = '" + missing + "'"),
            3201);
  // Here the name exists, so the failed restore must keep Fica's lock file, whereas the failed
  // restore above must leave none.
  EXPECT_EQ(instance.ErrorNumberOf("RESTORE DATABASE Fica FROM DISK = '" + missing + "'"), 3201);
  EXPECT_EQ(LockFiles(instance.Folder()).size(), kept);
  EXPECT_EQ(instance.ErrorNumberOf("DROP DATABASE Fica"), 0);
}

// One waiting on a lock whose file is retired meanwhile ends up holding the name's new file, so
// that the next client waits for it rather than locking a file of its own.
TEST(ConcurrencyTest, AWaiterOnARetiredLockTakesTheNewOne) {
  using platform::local::DatabaseLock;
  test::TemporaryInstance instance;
  // Held through a pointer so that the lock can be released midway through the test.
  auto first =
      std::make_unique<DatabaseLock>(instance.Folder(), "Nova", DatabaseLock::Mode::kExclusive);
  const std::filesystem::path file = LockFiles(instance.Folder()).at(0);
  std::atomic<bool> holding = false;
  std::atomic<bool> release = false;
  std::thread waiter([&] {
    // Spelled in another case than the first lock's name: both must come to the same lock for this
    // line to wait.
    const DatabaseLock second(instance.Folder(), "NOVA", DatabaseLock::Mode::kExclusive);
    holding = true;
    // Holds the lock until told to release it, but for about five seconds at most (500 * 10 ms).
    for (int i = 0; i < 500 && !release; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(holding);
  // Retired while still locked, and released only afterwards, so the waiter wakes on a file that
  // no longer stands for the name.
  first->Retire();
  first.reset();
  for (int i = 0; i < 500 && !holding; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(holding);
  // Opens the path by name, creating the file if it is gone. Were the waiter holding only the
  // retired file, this handle would get a file of its own and its lock would succeed.
  platform::local::FileHandle third(file, platform::local::FileHandle::Open::kReadWriteCreate);
  EXPECT_FALSE(third.TryLockExclusive());
  // Set only after the third handle has tried, because the waiter's lock ends with its scope.
  release = true;
  waiter.join();
}

}  // namespace
