// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_payload.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "storage_fixture.h"
#include "temporary_instance.h"

namespace {

using platform::local::ReadDatabasePayload;
using platform::local::WriteDatabasePayload;

// The line break and the accented letters show that the payload is kept byte for byte.
constexpr const char* kPayload = "pedido 1: 3 caixas\nsituação: entregue";

// Binary mode keeps line breaks as they are on Windows too. The temporary stream is closed at the
// end of the statement, so the bytes are in the file when the function returns.
void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Vendas holds a payload and the user VELMORA with a role; its device writes into copias/.
class BackupRestoreTest : public ::testing::Test {
 protected:
  // The order matters: the login must exist before the user that maps to it, and the user before
  // its role. The backup file itself does not exist until a test runs its first BACKUP.
  void SetUp() override {
    std::filesystem::create_directories(instance_.Root() / "copias");
    WriteDatabasePayload(instance_.Folder(), "Vendas", kPayload);
    instance_.Run("SP_ADDLOGIN VELMORA, secret, VENDAS, BRAZILIAN");
    instance_.Run("SP_ADDUSER VELMORA", "Vendas");
    instance_.Run("SP_ADDROLEMEMBER DB_DATAREADER, VELMORA", "Vendas");
    instance_.Run("EXEC SP_ADDUMPDEVICE 'DISK','VendasDEV', '" + BackupFile().string() + "'");
  }

  std::filesystem::path BackupFile() const { return instance_.Root() / "copias" / "vendas.bak"; }

  // The restore statement as the restore script builds it: a POSIX program-files folder followed
  // by a Windows-style tail.
  std::string RestoreInto(const std::string& name, const std::string& options = ",REPLACE") {
    return RestoreInto(instance_, name, options);
  }
  // The target only decides where the restored files go; the backup always comes from this
  // fixture's own instance, so a test can restore it into another one.
  std::string RestoreInto(const test::TemporaryInstance& target, const std::string& name,
                          const std::string& options) {
    const std::string data = platform::local::ProgramFilesFolder(target.Folder()).string() +
                             "\\Microsoft SQL Server\\MSSQL\\Data\\" + name;
    // The WITH clause is already open, so any options must start with a comma. An empty string
    // leaves REPLACE out.
    return "RESTORE DATABASE " + name + " FROM DISK = '" + BackupFile().string() +
           "' WITH MOVE 'Vendas_Data' TO '" + data + ".mdf', MOVE 'Vendas_Log' TO '" + data +
           ".LDF'" + options;
  }

  // An empty name gives the data folder itself, which is how one test lists its entries.
  std::filesystem::path DataFile(const std::string& file) const {
    return platform::local::DataFolder(instance_.Folder()) / file;
  }

  test::TemporaryInstance instance_;
};

TEST_F(BackupRestoreTest, DropAndRestoreBringsThePayloadAndUsersBack) {
  instance_.Run("BACKUP DATABASE Vendas TO VendasDEV");
  instance_.Run("DROP DATABASE Vendas");
  // DROP removes the file as well, so what is found after the restore can only have come from the
  // backup.
  EXPECT_FALSE(std::filesystem::exists(DataFile("Vendas.mdf")));

  instance_.Run(RestoreInto("Vendas"));
  // The name is given in other letter case than it was created with: databases are found without
  // regard to case.
  EXPECT_EQ(ReadDatabasePayload(instance_.Folder(), "VENDAS"), kPayload);
  EXPECT_TRUE(std::filesystem::is_regular_file(DataFile("Vendas.mdf")));
  EXPECT_TRUE(std::filesystem::is_regular_file(DataFile("Vendas.LDF")));
  // 15023 says that the user already exists in the database, which shows that it came back with
  // the backup.
  EXPECT_EQ(instance_.ErrorNumberOf("SP_ADDUSER VELMORA", "Vendas"), 15023);

  platform::local::Catalogue catalogue(instance_.Folder());
  const auto database = catalogue.FindDatabase("Vendas");
  ASSERT_TRUE(database.has_value());
  EXPECT_EQ(database->dataLogicalName, "Vendas_Data");
  // The log was Vendas_log.LDF before the drop; the catalogue must now hold the path that MOVE
  // gave.
  EXPECT_EQ(std::filesystem::path(database->logPath), DataFile("Vendas.LDF"));
  ASSERT_EQ(catalogue.RoleMembers("Vendas").size(), 1u);
  EXPECT_EQ(catalogue.RoleMembers("Vendas")[0].role, "db_datareader");
}

TEST_F(BackupRestoreTest, FileListGivesTheDataFileFirst) {
  instance_.Run("BACKUP DATABASE Vendas TO VendasDEV");
  // The path is passed as a parameter and the statement ends in a blank and a line break; both
  // must be accepted.
  const auto reply = instance_.Server().Run("RESTORE FILELISTONLY FROM DISK = :P_CAMINHO_BASE \r\n",
                                            {{"P_CAMINHO_BASE", BackupFile().string()}}, "master");
  EXPECT_EQ(reply.rows.columns, (std::vector<std::string>{"LogicalName", "PhysicalName", "Type",
                                                          "FileGroupName", "Size", "MaxSize"}));
  ASSERT_EQ(reply.rows.rows.size(), 2u);
  const auto& data = reply.rows.rows[0];
  const auto& log = reply.rows.rows[1];
  EXPECT_EQ(data[0], "Vendas_Data");
  EXPECT_EQ(std::filesystem::path(data[1].value()), DataFile("Vendas.mdf"));
  EXPECT_EQ(data[2], "D");
  EXPECT_EQ(data[3], "PRIMARY");
  // The size is the exact count of bytes, not of pages or letters: in UTF-8 the payload takes 39,
  // since "ç" and "ã" are two bytes each.
  EXPECT_EQ(data[4], std::to_string(std::string(kPayload).size()));
  EXPECT_EQ(log[0], "Vendas_Log");
  EXPECT_EQ(log[2], "L");
  // A log belongs to no file group, which is given as null and not as an empty string.
  EXPECT_FALSE(log[3].has_value());
}

TEST_F(BackupRestoreTest, ASecondBackupIsAppendedAndRestoreReadsTheFirst) {
  instance_.Run("BACKUP DATABASE Vendas TO VendasDEV");
  // A different payload in the second set makes it possible to tell below which of the two was
  // restored.
  WriteDatabasePayload(instance_.Folder(), "Vendas", "mudou");
  const auto second = instance_.Run("BACKUP DATABASE Vendas TO VendasDEV");
  EXPECT_EQ(second.messages.at(0).text,
            "Processed 1 pages for database 'Vendas', file 'Vendas_Data' on file 2.");

  instance_.Run(RestoreInto("Copia"));
  EXPECT_EQ(ReadDatabasePayload(instance_.Folder(), "Copia"), kPayload);
  EXPECT_EQ(ReadDatabasePayload(instance_.Folder(), "Vendas"), "mudou");
}

// FILELISTONLY and an append read the headers only; a restore checks every byte it copies.
TEST_F(BackupRestoreTest, DamagedOrForeignFilesAreRefusedAndChangeNothing) {
  instance_.Run("BACKUP DATABASE Vendas TO VendasDEV");
  const std::string whole = test::ReadAll(BackupFile());
  std::string data = whole;
  // The replacement has the same length, so every offset stays right and only the content is
  // wrong.
  data.replace(data.find("entregue"), 8, "ENTREGUE");
  std::string header = whole;
  // The first "Vendas" in the file lies in a header, so this damage is found without reading the
  // data.
  header.replace(header.find("Vendas"), 6, "Vendaz");
  struct Case {
    std::string bytes;
    bool headersWhole;
  };
  // The empty file must stay last: the backup after the loop relies on finding it on disk.
  const Case cases[] = {{whole.substr(0, whole.size() / 2), false},
                        {whole.substr(0, 100), false},
                        {header, false},
                        {data, true},
                        {"not a backup at all\r\n", false},
                        {"", false}};
  // Differs from what the backup holds, so a restore that got part of the way would be noticed.
  WriteDatabasePayload(instance_.Folder(), "Vendas", "atual");
  for (const Case& damaged : cases) {
    WriteAll(BackupFile(), damaged.bytes);
    // The helper gives 0 for a statement that succeeds: damaged data still lets the file list be
    // read, and only the restore below refuses it.
    EXPECT_EQ(
        instance_.ErrorNumberOf("RESTORE FILELISTONLY FROM DISK = '" + BackupFile().string() + "'"),
        damaged.headersWhole ? 0 : 3241);
    EXPECT_EQ(instance_.ErrorNumberOf(RestoreInto("Vendas")), 3241);
    // Two cases are left out because the append would succeed there and change the file: damaged
    // data, which an append does not read, and the empty file.
    if (!damaged.headersWhole && !damaged.bytes.empty()) {
      EXPECT_EQ(instance_.ErrorNumberOf("BACKUP DATABASE Vendas TO VendasDEV"), 3241);
    }
    EXPECT_EQ(test::ReadAll(BackupFile()), damaged.bytes) << "a refused file was changed";
    EXPECT_EQ(ReadDatabasePayload(instance_.Folder(), "Vendas"), "atual");
  }
  // An empty file is blank media, as a new one would be.
  EXPECT_EQ(instance_.Run("BACKUP DATABASE Vendas TO VendasDEV").messages.at(0).text,
            "Processed 1 pages for database 'Vendas', file 'Vendas_Data' on file 1.");
}

// Each chunk's checksum is bound to its place: chunks moved within the file are refused.
TEST_F(BackupRestoreTest, MovedChunksAreRefused) {
  // Must equal the chunk size of the backup format, so that the two halves of the payload fill
  // exactly one chunk each.
  constexpr std::size_t kChunk = 1 << 20;
  WriteDatabasePayload(instance_.Folder(), "Vendas",
                       std::string(kChunk, 'a') + std::string(kChunk, 'b'));
  instance_.Run("BACKUP DATABASE Vendas TO VendasDEV");
  std::string bytes = test::ReadAll(BackupFile());
  // Eight bytes stand before the data of each chunk. The search finds the first byte of data, so
  // going back 8 gives the start of the chunk, and the next one starts 1048576 + 8 = 1048584 bytes
  // further on.
  const std::size_t first = bytes.find(std::string(64, 'a')) - 8;
  const std::string chunkA = bytes.substr(first, kChunk + 8);
  const std::string chunkB = bytes.substr(first + kChunk + 8, kChunk + 8);
  // Both pieces are equally long and were copied beforehand, so the swap moves nothing else in the
  // file and each chunk keeps its own checksum.
  bytes.replace(first, kChunk + 8, chunkB);
  bytes.replace(first + kChunk + 8, kChunk + 8, chunkA);
  WriteAll(BackupFile(), bytes);
  EXPECT_EQ(instance_.ErrorNumberOf(RestoreInto("Copia")), 3241);
  // 3701 says there is no such database: the failed restore left no entry for it.
  EXPECT_EQ(instance_.ErrorNumberOf("DROP DATABASE Copia"), 3701);
}

TEST_F(BackupRestoreTest, ARestoreThatFailsPartWayLeavesTheEarlierFilesWhole) {
  instance_.Run("BACKUP DATABASE Vendas TO VendasDEV");
  WriteDatabasePayload(instance_.Folder(), "Vendas", "atual");
  // The data file has a valid target, but the log's folder does not exist, so the restore fails
  // only because of its second file.
  const std::string restore = "RESTORE DATABASE Vendas FROM DISK = '" + BackupFile().string() +
                              "' WITH MOVE 'Vendas_Data' TO '" + DataFile("Vendas.mdf").string() +
                              "', MOVE 'Vendas_Log' TO '" +
                              (instance_.Root() / "sem-pasta" / "Vendas.LDF").string() +
                              "', REPLACE";
  EXPECT_EQ(instance_.ErrorNumberOf(restore), 3156);
  EXPECT_EQ(ReadDatabasePayload(instance_.Folder(), "Vendas"), "atual");
  // The earlier log has another name than the target, and it must survive the failure too.
  EXPECT_TRUE(std::filesystem::exists(DataFile("Vendas_log.LDF")));
  // Files under the working name ".restoring" must not be left behind.
  for (const auto& entry : std::filesystem::directory_iterator(DataFile(""))) {
    EXPECT_EQ(entry.path().string().find(".restoring"), std::string::npos) << entry.path();
  }
}

TEST_F(BackupRestoreTest, RestoreChecksItsTargets) {
  instance_.Run("BACKUP DATABASE Vendas TO VendasDEV");
  // The backup has no file with the logical name Outro_Data (3234).
  EXPECT_EQ(instance_.ErrorNumberOf(
                "RESTORE DATABASE Copia FROM DISK = '" + BackupFile().string() +
                "' WITH MOVE 'Outro_Data' TO 'Copia.mdf', MOVE 'Vendas_Log' TO 'Copia.LDF'"),
            3234);
  // Without REPLACE, an existing database is not overwritten by the backup of another (3154).
  EXPECT_EQ(instance_.ErrorNumberOf(RestoreInto("estoque", "")), 3154);
  // Copia is a new name, but its data file would land on one that belongs to estoque (1834).
  const std::string overEstoque = "RESTORE DATABASE Copia FROM DISK = '" + BackupFile().string() +
                                  "' WITH MOVE 'Vendas_Data' TO '" +
                                  DataFile("estoque.mdf").string() +
                                  "', MOVE 'Vendas_Log' TO 'Copia.LDF'";
  EXPECT_EQ(instance_.ErrorNumberOf(overEstoque), 1834);
  EXPECT_EQ(ReadDatabasePayload(instance_.Folder(), "estoque"), "");
}

TEST_F(BackupRestoreTest, UpdateOneRelinksAUserOrphanedByARestoreElsewhere) {
  instance_.Run("BACKUP DATABASE Vendas TO VendasDEV");
  test::TemporaryInstance other;
  // The same login name made in another instance gets a different sid, while the restored user
  // still carries the sid from the first instance. That mismatch is what orphans it.
  other.Run("SP_ADDLOGIN VELMORA, outra, master, us_english");
  other.Run(RestoreInto(other, "Vendas", ",REPLACE"));
  platform::local::Catalogue catalogue(other.Folder());
  const std::string sid = catalogue.FindLogin("VELMORA")->sid;
  EXPECT_NE(catalogue.FindUser("Vendas", "VELMORA")->loginSid, sid);

  other.Run("sp_change_users_login 'Update_One', 'VELMORA', 'VELMORA'", "Vendas");
  // The same catalogue object is asked again and must see what the procedure has just changed: the
  // user now has the sid of the local login.
  EXPECT_EQ(catalogue.FindUser("Vendas", "VELMORA")->loginSid, sid);
}

}  // namespace
