// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fstream>

#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/instance.h"
#include "storage_fixture.h"

namespace {

// A restore of Vendas's backup into Copia with both files moved; only the places change.
class RestoreTargetsTest : public ::testing::Test {
 protected:
  // The backup comes first because each restore in these tests reads it. The file solto.dat lies
  // in the data folder but belongs to no database.
  void SetUp() override {
    fixture_.Run("BACKUP DATABASE Vendas TO VendasDEV");
    std::ofstream(fixture_.DataFile("solto.dat")) << "arquivo de outro programa";
  }

  // The options are appended directly after the last MOVE, so a caller passes them with their
  // leading comma, as in ", REPLACE".
  std::string Restore(const std::string& data, const std::string& log,
                      const std::string& options = "") {
    return "RESTORE DATABASE Copia FROM DISK = '" + fixture_.BackupFile().string() +
           "' WITH MOVE 'Vendas_Data' TO '" + data + "', MOVE 'Vendas_Log' TO '" + log + "'" +
           options;
  }

  std::string Data(const std::string& name) { return fixture_.DataFile(name).string(); }

  test::StorageFixture fixture_;
};

// Only the data file's target is bad in these rows, except the last, where it equals the log's.
// The log's target is always Copia.LDF, so finding that file afterwards would reveal a restore
// that wrote one file before refusing the other.
TEST_F(RestoreTargetsTest, NoTargetOutsideTheDataFolderOrOverAnotherFileIsWritten) {
  const std::filesystem::path catalogue = platform::local::CatalogueFile(fixture_.Instance());
  // Windows lets only administrators make symbolic links.
#ifndef _WIN32
  std::filesystem::create_symlink(fixture_.BackupFile(), fixture_.DataFile("atalho.mdf"));
#endif
  // Contents are kept from before the attempts, because a refused restore that had already
  // truncated or replaced a file would still return the expected error.
  const std::string catalogueBefore = test::ReadAll(catalogue);
  const std::string backupBefore = test::ReadAll(fixture_.BackupFile());
  struct Case {
    std::string data;
    std::string options;
    int error;
  };
  // The number depends on what stands at the target. For solto.dat it is 3142 without REPLACE and
  // 3156 with it, so the option does not open the way to a foreign file. A file of another
  // database gives 1834, and a target shared with the log 3176.
  const Case cases[] = {
      {"/dev/null", "", 3156},
      {"/dev/null", ", REPLACE", 3156},
      {catalogue.string(), ", REPLACE", 3156},
      {fixture_.BackupFile().string(), ", REPLACE", 3156},
      {(fixture_.Instance() / "Copia.mdf").string(), "", 3156},
      {Data("..\\..\\Copia.mdf"), "", 3156},
#ifndef _WIN32
      {Data("atalho.mdf"), ", REPLACE", 3156},
#endif
      {Data("solto.dat"), "", 3142},
      {Data("solto.dat"), ", REPLACE", 3156},
      {Data("estoque.mdf"), ", REPLACE", 1834},
      {Data(".utilbd-staged-1-Copia.mdf"), "", 3156},
      {Data("Copia.LDF"), "", 3176},
  };
  for (const Case& target : cases) {
    EXPECT_EQ(fixture_.ErrorNumberOf(Restore(target.data, Data("Copia.LDF"), target.options)),
              target.error)
        << target.data << target.options;
  }
#ifndef _WIN32
  // Renaming a finished file onto the device would have left a regular file in its place.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
#endif
  EXPECT_EQ(test::ReadAll(catalogue), catalogueBefore);
  EXPECT_EQ(test::ReadAll(fixture_.BackupFile()), backupBefore);
  EXPECT_EQ(test::ReadAll(fixture_.DataFile("solto.dat")), "arquivo de outro programa");
  EXPECT_EQ(fixture_.Payload("estoque"), "");
  EXPECT_FALSE(std::filesystem::exists(fixture_.DataFile("Copia.LDF")));
  // Error 3701 shows that no refused restore left Copia behind in the catalogue.
  EXPECT_EQ(fixture_.ErrorNumberOf("DROP DATABASE Copia"), 3701);
}

// The two files of one database in one place would leave one holding the other's bytes.
TEST_F(RestoreTargetsTest, TwoFilesMayNotShareATarget) {
  EXPECT_EQ(fixture_.ErrorNumberOf(Restore(Data("Copia.mdf"), Data("Copia.mdf"))), 3176);
  // Targets are compared by the place they lead to, not by their text: "copia\..\Copia.mdf" steps
  // into a folder and out again, so it ends at the same Copia.mdf.
  EXPECT_EQ(fixture_.ErrorNumberOf(Restore(Data("Copia.mdf"), Data("copia\\..\\Copia.mdf"))), 3176);
  EXPECT_FALSE(std::filesystem::exists(fixture_.DataFile("Copia.mdf")));
}

// The replaced database's own files may be overwritten; its old files no target reuses go.
TEST_F(RestoreTargetsTest, ReplacingADatabaseReusesOrRetiresItsOwnFiles) {
  // Makes the live contents differ from the backup's, so that reading the backup's text later
  // proves the restore took place.
  fixture_.SetPayload("Vendas", "atual");
  // The data file keeps its place and is overwritten without REPLACE, while the log moves from
  // Vendas_log.LDF to Vendas2.LDF, which leaves the old log without a use.
  fixture_.Run("RESTORE DATABASE Vendas FROM DISK = '" + fixture_.BackupFile().string() +
               "' WITH MOVE 'Vendas_Data' TO '" + Data("Vendas.mdf") + "', MOVE 'Vendas_Log' TO '" +
               Data("Vendas2.LDF") + "'");
  EXPECT_EQ(fixture_.Payload("Vendas"), "pedido 1: 3 caixas");
  EXPECT_FALSE(std::filesystem::exists(fixture_.DataFile("Vendas_log.LDF")));
  EXPECT_TRUE(std::filesystem::exists(fixture_.DataFile("Vendas2.LDF")));
  fixture_.ExpectWholeAfterReopening();
}

// The server's own files are never taken for backup media, even when empty.
TEST(BackupTargetsTest, TheServersOwnFilesAreNoBackupDevice) {
  test::StorageFixture fixture;
  fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
  // Takes whichever entry the folder lists first, so at least one lock file must exist by this
  // point.
  const std::filesystem::path lock =
      *std::filesystem::directory_iterator(fixture.Instance() / "locks");
  const std::filesystem::path files[] = {fixture.DataFile("estoque.mdf"),
                                         fixture.DataFile("Vendas_log.LDF"),
                                         fixture.DataFile(".utilbd-staged-7-v.bak"), lock};
  // The same device name is pointed at each file in turn. It has to be dropped before it is added
  // again, and the first drop removes the definition the backup above used.
  for (const auto& file : files) {
    fixture.Run("EXEC SP_DROPDEVICE 'VendasDEV'");
    fixture.Run("EXEC SP_ADDUMPDEVICE 'DISK','VendasDEV', '" + file.string() + "'");
    EXPECT_EQ(fixture.ErrorNumberOf("BACKUP DATABASE Vendas TO VendasDEV"), 3201) << file;
  }
  // Both files were empty before, so any byte in them would come from a backup. The staged name
  // never existed and must not have been created.
  EXPECT_EQ(std::filesystem::file_size(fixture.DataFile("estoque.mdf")), 0u);
  EXPECT_EQ(std::filesystem::file_size(lock), 0u);
  EXPECT_FALSE(std::filesystem::exists(fixture.DataFile(".utilbd-staged-7-v.bak")));
}

}  // namespace
