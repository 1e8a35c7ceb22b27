// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <fstream>

#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/file_handle.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/staged_files.h"
#include "storage_fixture.h"

namespace {

// A catalogue that is gone or empty beside database files is an error naming the folder; the
// files are never truncated by a new instance.
TEST(InstanceRecoveryTest, ALostCatalogueIsReportedAndTheFilesAreKept) {
  test::StorageFixture fixture;
  const std::filesystem::path catalogue = platform::local::CatalogueFile(fixture.Instance());
  for (bool emptied : {false, true}) {
    std::filesystem::remove(catalogue);
    if (emptied) std::ofstream{catalogue};
    try {
      platform::local::LocalServer server(fixture.Instance());
      FAIL() << "opened over a lost catalogue";
    } catch (const platform::local::ServerError& error) {
      EXPECT_EQ(error.Number(), 945);
      EXPECT_NE(std::string(error.what()).find(fixture.DataFile("").parent_path().string()),
                std::string::npos)
          << error.what();
    }
    EXPECT_EQ(std::filesystem::file_size(fixture.DataFile("Vendas.mdf")),
              std::string("pedido 1: 3 caixas").size());
    EXPECT_EQ(std::filesystem::exists(catalogue), emptied);
  }
}

// Media written by the earlier format (a SQLite container) are still listed and restored, and
// never appended to.
TEST(InstanceRecoveryTest, EarlierBackupFilesAreStillRead) {
  test::StorageFixture fixture;
  std::filesystem::copy_file(UTILBD_LOCAL_FIXTURES "/earlier_format_vendas.bak",
                             fixture.BackupFile());
  const auto list =
      fixture.Run("RESTORE FILELISTONLY FROM DISK = '" + fixture.BackupFile().string() + "'");
  ASSERT_EQ(list.rows.rows.size(), 2u);
  EXPECT_EQ(list.rows.rows[0][0], "Vendas_Data");
  EXPECT_EQ(list.rows.rows[0][4], "23");
  fixture.Run(fixture.RestoreInto("Copia", ""));
  EXPECT_EQ(fixture.Payload("Copia"), "pedido antigo: 2 caixas");
  EXPECT_EQ(fixture.ErrorNumberOf("BACKUP DATABASE Vendas TO VendasDEV"), 3241);
  EXPECT_EQ(std::filesystem::file_size(fixture.BackupFile()),
            std::filesystem::file_size(UTILBD_LOCAL_FIXTURES "/earlier_format_vendas.bak"));
}

std::int64_t LayoutOf(const std::filesystem::path& instance) {
  platform::local::SqliteDatabase sql(platform::local::CatalogueFile(instance),
                                      platform::local::SqliteDatabase::Mode::kReadWriteCreate);
  auto query = sql.Prepare("PRAGMA user_version");
  query.Step();
  return query.Integer(0);
}

void SetLayout(const std::filesystem::path& instance, std::int64_t layout) {
  platform::local::SqliteDatabase sql(platform::local::CatalogueFile(instance),
                                      platform::local::SqliteDatabase::Mode::kReadWriteCreate);
  sql.Execute("PRAGMA user_version = " + std::to_string(layout));
}

// Earlier versions listed nothing: the first open searches the data folder once for what they
// left, sparing what a live client holds; later opens read only the staging lists, so a loose
// temporary in the data folder is no longer looked for.
TEST(InstanceRecoveryTest, AnInstanceOfTheEarlierLayoutIsSearchedOnce) {
  test::StorageFixture fixture;
  SetLayout(fixture.Instance(), 0);
  const std::filesystem::path left = fixture.DataFile(".utilbd-staged-11-Vendas.mdf");
  const std::filesystem::path held = fixture.DataFile(".utilbd-staged-12-Nova.mdf");
  std::ofstream{left} << "de uma versão anterior";
  platform::local::FileHandle holder(held, platform::local::FileHandle::Open::kCreateNew);
  holder.LockExclusive();

  { platform::local::Catalogue reopened(fixture.Instance()); }
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(held));
  EXPECT_EQ(LayoutOf(fixture.Instance()), 1);

  std::ofstream{left} << "solto";
  { platform::local::Catalogue reopened(fixture.Instance()); }
  EXPECT_TRUE(std::filesystem::exists(left));
  EXPECT_EQ(fixture.Payload("Vendas"), "pedido 1: 3 caixas");
}

#ifdef _WIN32
// A temporary another program holds open without sharing its deletion (a virus scanner, say)
// cannot be removed: its staging list stays until a later open removes it.
TEST(InstanceRecoveryTest, AnUncommittedTemporaryHeldOpenIsRemovedAtALaterOpen) {
  test::StorageFixture fixture;
  const std::filesystem::path staging = platform::local::StagingFolder(fixture.Instance());
  std::filesystem::path temporary;
  HANDLE holder = INVALID_HANDLE_VALUE;
  {
    platform::local::StagedFiles staged(fixture.Instance());
    temporary = staged.Stage(fixture.DataFile("Nova.mdf")).Path();
    holder = CreateFileW(temporary.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  }
  { platform::local::Catalogue reopened(fixture.Instance()); }
  EXPECT_TRUE(std::filesystem::exists(temporary));
  EXPECT_FALSE(std::filesystem::is_empty(staging));
  CloseHandle(holder);
  fixture.ExpectWholeAfterReopening();
  EXPECT_FALSE(std::filesystem::exists(temporary));
}
#endif

}  // namespace
