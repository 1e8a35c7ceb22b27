// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/staged_files.h"
#include "storage_fixture.h"

namespace {

// Runs storage operations on file systems that are full or read-only and checks the error
// reported, that earlier data is unchanged and, in several tests, that work resumes once the fault
// is gone. The faults come from Linux mounts, which need root, so a test skips itself when its
// mount fails. Order of declaration matters: locals are destroyed in reverse, so a mount declared
// after its temporary folder is detached before that folder goes. Sizes are chosen so that a 3 MiB
// payload fits once or twice but not again.
constexpr std::size_t kMiB = 1 << 20;

// A small file system of its own (tmpfs, or a read-only view of a folder), mounted for one test.
class Mount {
 public:
  Mount(const std::filesystem::path& target, const char* tmpfsOptions) : target_(target) {
    std::filesystem::create_directories(target);
    // A failure is only recorded, not thrown, so that the test can ask Mounted() and skip.
    mounted_ = ::mount("utilbd-test", target.c_str(), "tmpfs", 0, tmpfsOptions) == 0;
  }
  Mount(const std::filesystem::path& source, const std::filesystem::path& target)
      : target_(target) {
    std::filesystem::create_directories(target);
    // Linux ignores the read-only flag on the call that makes a bind mount, so a second call
    // remounts it read-only. Both have to succeed.
    mounted_ =
        ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
        ::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  }
  // Runs even when mounted_ is false, because the bind may have succeeded and only the remount
  // failed. MNT_DETACH takes the mount out of the tree at once, even while files on it are open.
  // The result is ignored, as a mount that never happened leaves nothing to detach.
  ~Mount() { ::umount2(target_.c_str(), MNT_DETACH); }
  bool Mounted() const { return mounted_; }

 private:
  std::filesystem::path target_;
  bool mounted_ = false;
};

// Gives the number and text as one string, such as "3201 Cannot open backup device ...", or "0" on
// success. Exceptions other than ServerError pass through and fail the test.
std::string MessageOf(test::StorageFixture& fixture, const std::string& statement) {
  try {
    fixture.Run(statement);
  } catch (const platform::local::ServerError& error) {
    return std::to_string(error.Number()) + " " + error.what();
  }
  return "0";
}

TEST(StorageFaultsTest, AFullDiskFailsWithTheServersMessageAndKeepsEveryEarlierSet) {
  test::TemporaryFolder folder;
  // Vendas and its first backup take about 3 MiB each, so roughly 6 of the 8 MiB are used and
  // another 3 MiB can't fit.
  const Mount disk(folder.Path() / "disk", "size=8m");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  test::StorageFixture fixture(folder.Path() / "disk");
  const std::string first(3 * kMiB, 'v');
  fixture.SetPayload("Vendas", first);
  fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
  const auto backupSize = std::filesystem::file_size(fixture.BackupFile());
  fixture.SetPayload("Vendas", std::string(3 * kMiB, 'w'));

  EXPECT_EQ(MessageOf(fixture, "BACKUP DATABASE Vendas TO VendasDEV"),
            "3202 Write on '" + fixture.BackupFile().string() +
                "' failed: 112(There is not enough space on the disk.)");
  // The failed append must give back what it had written, leaving the file at its earlier length.
  EXPECT_EQ(std::filesystem::file_size(fixture.BackupFile()), backupSize);
  EXPECT_EQ(fixture.PayloadInSet(1), first);
  EXPECT_EQ(MessageOf(fixture, fixture.RestoreInto("Copia", "")),
            "1105 Could not allocate space for database 'Copia' because the 'PRIMARY' filegroup "
            "is full: the disk is full.");
  fixture.ExpectWholeAfterReopening();
  // 3701 shows that the failed restore left no record of Copia.
  EXPECT_EQ(fixture.ErrorNumberOf("DROP DATABASE Copia"), 3701);
  EXPECT_EQ(fixture.Payload("Vendas"), std::string(3 * kMiB, 'w'));

  EXPECT_EQ(fixture.ErrorNumberOf("CREATE DATABASE Nova"), 0);
  // Frees about 3 MiB, so the same backup now fits and becomes set 1 of a new file.
  std::filesystem::remove(fixture.BackupFile());
  EXPECT_EQ(fixture.ErrorNumberOf("BACKUP DATABASE Vendas TO VendasDEV"), 0);
  EXPECT_EQ(fixture.PayloadInSet(1), std::string(3 * kMiB, 'w'));
}

// The disk fills while a restore over Vendas writes its files: the server's message, and Vendas
// as it was, records and bytes.
TEST(StorageFaultsTest, AFullDiskDuringARestoreOverADatabaseLeavesItAsItWas) {
  test::TemporaryFolder folder;
  const Mount disk(folder.Path() / "disk", "size=16m");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  test::StorageFixture fixture(folder.Path() / "disk");
  fixture.SetPayload("Vendas", std::string(3 * kMiB, 'v'));
  fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
  fixture.SetPayload("Vendas", std::string(3 * kMiB, 'w'));
  // Measured after the setup, so the filler leaves 2 MiB whatever the instance itself takes up.
  // That is less than the 3 MiB the restored data needs beside the old file.
  const auto free = std::filesystem::space(folder.Path() / "disk").available;
  // The stream is a temporary that closes at the end of this statement, so the space is taken
  // before the restore starts.
  std::ofstream(folder.Path() / "disk" / "filler", std::ios::binary)
      << std::string(free - 2 * kMiB, 'f');
  const std::string before = fixture.StateOf("Vendas");
  // The cause comes first (1105), then the message that the restore ended (3013).
  EXPECT_EQ(fixture.MessageNumbersOf(fixture.RestoreInto("Vendas")),
            (std::vector<int>{1105, 3013}));
  EXPECT_EQ(fixture.StateOf("Vendas"), before);
  fixture.ExpectWholeAfterReopening();
  std::filesystem::remove(folder.Path() / "disk" / "filler");
  // The same restore succeeds with the filler gone, so the lack of space was the only obstacle and
  // the failed attempt left nothing in the way.
  EXPECT_EQ(fixture.MessageNumbersOf(fixture.RestoreInto("Vendas")), std::vector<int>{});
  EXPECT_EQ(fixture.Payload("Vendas"), std::string(3 * kMiB, 'v'));
}

// The restored files would not fit beside the old ones: VERIFYONLY of 2005 and later says so and
// writes nothing.
TEST(StorageFaultsTest, VerifyingRefusesABackupTheDataFolderHasNoRoomFor) {
  // Declared before the fixture, so the version is in place for the whole life of the instance.
  const test::ScopedVariable version("UTILBD_SERVER_VERSION", "9.00.1399.06");
  test::TemporaryFolder folder;
  const Mount disk(folder.Path() / "disk", "size=16m");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  test::StorageFixture fixture(folder.Path() / "disk");
  fixture.SetPayload("Vendas", std::string(3 * kMiB, 'v'));
  fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
  const std::string verify =
      "RESTORE VERIFYONLY FROM DISK = '" + fixture.BackupFile().string() + "'";
  // With about 10 of the 16 MiB free the same statement passes. The filler below is the only
  // change before it is refused.
  EXPECT_EQ(MessageOf(fixture, verify), "0");
  const auto free = std::filesystem::space(folder.Path() / "disk").available;
  std::ofstream(folder.Path() / "disk" / "filler", std::ios::binary)
      << std::string(free - 2 * kMiB, 'f');
  const auto backupSize = std::filesystem::file_size(fixture.BackupFile());
  try {
    fixture.Run(verify);
    ADD_FAILURE() << "verified";
  } catch (const platform::local::ServerError& error) {
    // The second message is read by index further down, so the count has to hold first.
    ASSERT_EQ(error.Messages().size(), 2u);
    EXPECT_EQ(error.Number(), 3257);
    // Only the start of the message is compared, up to the volume's path.
    EXPECT_TRUE(std::string(error.what())
                    .starts_with("There is insufficient free space on disk volume '" +
                                 fixture.DataFile("").string()))
        << error.what();
    EXPECT_EQ(error.Messages()[1].text, "VERIFY DATABASE is terminating abnormally.");
  }
  EXPECT_EQ(std::filesystem::file_size(fixture.BackupFile()), backupSize);
  EXPECT_EQ(fixture.Payload("Vendas"), std::string(3 * kMiB, 'v'));
}

TEST(StorageFaultsTest, AnUnwritableFolderGivesTheSystemsReason) {
  test::TemporaryFolder folder;
  std::filesystem::create_directories(folder.Path() / "source");
  // Only this view of the folder is read-only. The instance lives elsewhere, so the refusals below
  // concern the backup file alone.
  const Mount readOnly(folder.Path() / "source", folder.Path() / "ro");
  if (!readOnly.Mounted()) GTEST_SKIP() << "a read-only mount needs root";
  test::StorageFixture fixture;
  // The link does not loop, yet error 40 is expected: a backup file that is a symbolic link is
  // refused, not followed to its target.
  std::filesystem::create_symlink("/dev/null", folder.Path() / "atalho.bak");
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {folder.Path() / "ro" / "v.bak", "Operating system error 30(Read-only file system)."},
      {folder.Path() / "nada" / "v.bak", "Operating system error 2(No such file or directory)."},
      {folder.Path() / "atalho.bak",
       "Operating system error 40(Too many levels of symbolic links)."},
  };
  for (const auto& [file, reason] : cases) {
    // The device name must be free before each case, because adding one that is in use fails with
    // 15026. The first pass drops the device the fixture made.
    fixture.Run("EXEC SP_DROPDEVICE 'VendasDEV'");
    fixture.Run("EXEC SP_ADDUMPDEVICE 'DISK','VendasDEV', '" + file.string() + "'");
    EXPECT_EQ(MessageOf(fixture, "BACKUP DATABASE Vendas TO VendasDEV"),
              "3201 Cannot open backup device '" + file.string() + "'. " + reason);
  }
}

TEST(StorageFaultsTest, AReadOnlyDataFolderRefusesNewFilesAndKeepsTheOldOnes) {
  test::StorageFixture fixture;
  fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
  const std::filesystem::path data = fixture.DataFile("").parent_path();
  // Mounts the folder over itself, so the same paths become read-only while the catalogue and the
  // backup file beside it can still be written.
  const Mount readOnly(data, data);
  if (!readOnly.Mounted()) GTEST_SKIP() << "a read-only mount needs root";
  // One cause, two numbers: a restore reports the file it can't create as 3156, CREATE DATABASE as
  // 5123.
  EXPECT_EQ(fixture.ErrorNumberOf(fixture.RestoreInto("Vendas")), 3156);
  EXPECT_EQ(fixture.ErrorNumberOf("CREATE DATABASE Nova"), 5123);
  EXPECT_EQ(fixture.Payload("Vendas"), "pedido 1: 3 caixas");
  // A backup only reads from the data folder, so it still works.
  EXPECT_EQ(fixture.ErrorNumberOf("BACKUP DATABASE Vendas TO VendasDEV"), 0);
}

// An operation that ends uncommitted while its temporary cannot be removed keeps its staging
// list, so that a later open still removes the temporary once the folder lets it.
TEST(StorageFaultsTest, AnUncommittedTemporaryThatCannotBeRemovedIsRemovedAtALaterOpen) {
  test::StorageFixture fixture;
  const std::filesystem::path data = fixture.DataFile("").parent_path();
  const std::filesystem::path staging = platform::local::StagingFolder(fixture.Instance());
  std::filesystem::path temporary;
  {
    // Lives outside the inner block so that the folder is still read-only when the staged files
    // are destroyed and try to remove their temporary.
    std::optional<Mount> readOnly;
    {
      platform::local::StagedFiles staged(fixture.Instance());
      temporary = staged.Stage(fixture.DataFile("Nova.mdf")).Path();
      // Mounted only after Stage has created the temporary, which needs a writable folder. Nothing
      // is committed before the block ends.
      readOnly.emplace(data, data);
      if (!readOnly->Mounted()) GTEST_SKIP() << "a read-only mount needs root";
    }
    EXPECT_TRUE(std::filesystem::exists(temporary));
    // The staging list is the only record of the leftover file; if it were dropped here, no later
    // open would know what to remove.
    EXPECT_FALSE(std::filesystem::is_empty(staging));
    { platform::local::Catalogue reopened(fixture.Instance()); }
    // The catalogue was opened and closed again while the folder was still read-only. That attempt
    // can't remove the file either and must keep the list for the next one.
    EXPECT_TRUE(std::filesystem::exists(temporary));
    EXPECT_FALSE(std::filesystem::is_empty(staging));
  }
  // The mount ended with the block above, so this reopening can finish the removal.
  fixture.ExpectWholeAfterReopening();
  EXPECT_FALSE(std::filesystem::exists(temporary));
}

// A catalogue that cannot be written still answers what only reads it, and says which file
// refuses the rest.
TEST(StorageFaultsTest, AReadOnlyInstanceListsAndRefusesChanges) {
  test::StorageFixture fixture;
  // Has to come before the mount, since nothing in the instance can be written afterwards.
  fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
  const Mount readOnly(fixture.Instance(), fixture.Instance());
  if (!readOnly.Mounted()) GTEST_SKIP() << "a read-only mount needs root";
  EXPECT_EQ(fixture.ErrorNumberOf("RESTORE FILELISTONLY FROM DISK = '" +
                                  fixture.BackupFile().string() + "'"),
            0);
  EXPECT_EQ(fixture
                .Run("SELECT CATALOG_NAME = NAME, DESCRIPTION = CONVERT(NVARCHAR(1),NULL) FROM "
                     "MASTER.DBO.SYSDATABASES WHERE NAME NOT IN ('MASTER','MODEL','MSDB','TEMPDB') "
                     "ORDER BY NAME")
                .rows.rows.size(),
            2u);
  // Adding a device changes only the catalogue, so the refusal names that file. The system's
  // reason follows the colon and is left out of the comparison.
  const std::string message = MessageOf(fixture, "EXEC SP_ADDUMPDEVICE 'DISK','Outro', 'o.bak'");
  EXPECT_TRUE(message.starts_with("5120 Unable to open the physical file '" +
                                  (fixture.Instance() / "catalogue.sqlite").string() +
                                  "' for writing: "))
      << message;
  // A server error with the system's reason, not an I/O fault that would end the connection.
  for (const std::string& statement :
       {std::string("CREATE DATABASE Nova"), std::string("DROP DATABASE estoque"),
        fixture.RestoreInto("Vendas"), fixture.RestoreInto("Copia", "")}) {
    try {
      fixture.Run(statement);
      ADD_FAILURE() << "ran: " << statement;
    } catch (const platform::local::ServerError& error) {
      // The number is 5120 for all four statements, not the 5123 or 3156 seen when only the data
      // folder is read-only: here the catalogue itself refuses the change.
      EXPECT_EQ(error.Number(), 5120) << statement;
      EXPECT_EQ(error.Level(), 16) << statement;
      EXPECT_NE(std::string(error.what())
                    .find("Operating system error 30: \"30(Read-only file "
                          "system)\"."),
                std::string::npos)
          << error.what();
    }
  }
  // After the refused DROP and restores, reading the database and verifying its backup still work.
  EXPECT_EQ(fixture.Payload("Vendas"), "pedido 1: 3 caixas");
  EXPECT_EQ(fixture.ErrorNumberOf("RESTORE VERIFYONLY FROM DISK = '" +
                                  fixture.BackupFile().string() + "'"),
            0);
}

}  // namespace
