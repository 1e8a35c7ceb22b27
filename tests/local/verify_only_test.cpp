// SPDX-License-Identifier: MIT
// RESTORE VERIFYONLY on sound, damaged and crafted backups: the server's messages, and nothing on
// disk changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "platform/local/storage/backup_file.h"
#include "platform/local/storage/backup_media_format.h"
#include "platform/local/storage/file_handle.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/server_identity.h"
#include "storage_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::local::BackupFileEntry;
using platform::local::BackupSet;
using platform::local::ServerError;

// Builds backup files of many kinds and compares the server's answers by error number or by text.
// The helpers of VerifyOnlyTest append a set from made-up entries, lay out a header by hand, flip
// a bit in place or copy a stored file from an earlier format. The large table test also takes a
// Snapshot of the whole test folder around each statement, while the later tests look at progress,
// the client's printed output and differences between server versions. UTILBD_SERVER_VERSION must
// be set before a StorageFixture is made, since the engine reads it when the instance is created.
void WriteAll(const fs::path& file, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the next reader finds all the
  // bytes.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file under a folder with its bytes: the catalogue, the databases, the backups.
std::map<fs::path, std::string> Snapshot(const fs::path& root) {
  // Sorted by path, so two snapshots compare equal whatever order the folder is walked in; an
  // added or removed file shows up as a differing key.
  std::map<fs::path, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path()] = test::ReadAll(entry.path());
  }
  return files;
}

// Only a "D" entry gets a file group; a log entry, "L", has none.
BackupFileEntry Entry(const std::string& logicalName, const fs::path& physical,
                      const std::string& type, std::int64_t size) {
  return {logicalName, physical.string(),
          type,        type == "D" ? std::optional<std::string>("PRIMARY") : std::nullopt,
          size,        35184372080640};
}

// An instance playing SQL Server 2005, whose VERIFYONLY takes MOVE; Vendas backed up once.
class VerifyOnlyTest : public ::testing::Test {
 protected:
  // Every test of this class therefore starts with one set in the backup file, and a further
  // backup becomes set 2.
  VerifyOnlyTest() { fixture_.Run("BACKUP DATABASE Vendas TO VendasDEV"); }

  // As the restore script sends it: each file moved to the data folder under the target's name.
  std::string Moves() const {
    return "MOVE 'Vendas_Data' TO '" + fixture_.DataFile("Vendas.mdf").string() +
           "', MOVE 'Vendas_Log' TO '" + fixture_.DataFile("Vendas.LDF").string() + "'";
  }
  // The options follow the moves directly, so they must start with a comma, as in ", FILE = 2".
  std::string Verify(const fs::path& backup, const std::string& options = "") const {
    return "RESTORE VERIFYONLY FROM DISK = '" + backup.string() + "' WITH " + Moves() + options;
  }

  // Only names the path. It lies under the folder that Snapshot walks, but outside the instance.
  fs::path Crafted() const { return fixture_.Instance().parent_path() / "copias" / "crafted.bak"; }

  // A backup of the given files, each holding a few bytes of its own.
  fs::path CraftSet(const std::vector<BackupFileEntry>& files, const std::string& madeBy = "") {
    BackupSet set;
    set.database = "Vendas";
    set.files = files;
    set.serverVersion = madeBy;
    std::vector<fs::path> sources;
    for (std::size_t i = 0; i < files.size(); ++i) {
      // The content comes from these files, matched to the entries by order; the physical paths in
      // the entries need not exist.
      sources.push_back(fixture_.Instance().parent_path() / ("source" + std::to_string(i)));
      // A size of 5 gives "aaaaa", so the recorded size and the content agree.
      WriteAll(sources.back(), std::string(static_cast<std::size_t>(files[i].size), 'a'));
    }
    // This appends, so the caller must remove an earlier crafted file if the new set is to be the
    // first.
    platform::local::AppendBackupSet(Crafted(), Crafted().string(), set, sources);
    for (const fs::path& source : sources) fs::remove(source);
    return Crafted();
  }

  // Media whose header names two files whose stored sizes add up past 2^64 to a few kilobytes.
  fs::path CraftWrappingSizes() {
    namespace media = platform::local::media;
    // The two sizes alone add up to 18446603337294942200, still below 2^64 (18446744073709551616).
    // It is what StoredLength adds to them that carries the sum over, leaving 12288.
    const std::int64_t first = 9223372036854775807;
    const std::int64_t second = 9223231300440166393;
    const std::uint64_t wrapped = media::StoredLength(first) + media::StoredLength(second);
    EXPECT_EQ(wrapped, 12288u);  // the fixture itself: the sum really wraps
    BackupSet set;
    set.database = "Vendas";
    set.files = {Entry("Vendas_Data", fixture_.DataFile("Vendas.mdf"), "D", first),
                 Entry("Vendas_Log", fixture_.DataFile("Vendas.LDF"), "L", second)};
    const std::string header = media::EncodeSetHeader(set, media::kFirstSetOffset);
    // The file gets exactly the length the wrapped sum suggests, so a plain comparison of lengths
    // would find nothing wrong and only a check for overflow can tell.
    const std::uint64_t end = media::kFirstSetOffset + header.size() + wrapped;
    platform::local::FileHandle out(Crafted(), platform::local::FileHandle::Open::kCreateNew);
    // Sets the length without writing any data; only the header and the superblock are filled in.
    out.Truncate(end);
    out.WriteAt(media::kFirstSetOffset, header.data(), header.size());
    media::WriteSuperblock(out, {1, 1, end});
    return Crafted();
  }

  fs::path FlipABitOfThePayload(const fs::path& backup, const std::string& payload) {
    std::string bytes = test::ReadAll(backup);
    const std::size_t at = bytes.find(payload);
    EXPECT_NE(at, std::string::npos);
    // Turns the fourth character, so "pedido 1" becomes "pedhdo 1". The length stays the same and
    // only the content no longer fits.
    bytes[at + 3] = static_cast<char>(bytes[at + 3] ^ 0x01);
    WriteAll(backup, bytes);
    return backup;
  }

  fs::path Earlier(const std::string& fixture = "earlier_format_vendas.bak") {
    // Works on a copy, so a test can damage it without touching the stored file. copy_file throws
    // when the target exists, so Crafted must be absent.
    fs::copy_file(fs::path(UTILBD_LOCAL_FIXTURES) / fixture, Crafted());
    return Crafted();
  }

  // Declared before fixture_, so it is set while the instance is created and put back only after
  // the fixture is gone.
  test::ScopedVariable version_{"UTILBD_SERVER_VERSION", "9.00.1399.06"};
  test::StorageFixture fixture_;
};

TEST_F(VerifyOnlyTest, EachDamagedOrCraftedBackupFailsWithTheServersMessagesAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<fs::path()> backup;
    std::string with;          // the moves and options; the script's moves when empty
    std::vector<int> numbers;  // empty: valid
  };
  // Inside the test folder but not in the data folder, which is what the case using it is refused
  // for.
  const fs::path outside = fixture_.Instance().parent_path() / "copias" / "Vendas.mdf";
  // The functions that make the backups run later, in the loop, after the previous case's files
  // are removed. The option texts are built here at once and need only paths.
  const Case cases[] = {
      {"sound", [&] { return fixture_.BackupFile(); }, "", {}},
      {"sound, with STATS and FILE",
       [&] { return fixture_.BackupFile(); },
       Moves() + ", FILE = 1, STATS",
       {}},
      {"no second set",
       [&] { return fixture_.BackupFile(); },
       Moves() + ", FILE = 2",
       {3246, 3013}},
      {"no set at position 0",
       [&] { return fixture_.BackupFile(); },
       Moves() + ", FILE = 0",
       {3250, 3013}},
      {"a newer server's set",
       [&] {
         // The instance plays 9.00.1399.06, so a set marked 10.0.1600.22 comes from a later
         // server.
         return CraftSet({Entry("Vendas_Data", fixture_.DataFile("a.mdf"), "D", 5),
                          Entry("Vendas_Log", fixture_.DataFile("a.ldf"), "L", 5)},
                         "10.0.1600.22");
       },
       "",
       {3169, 3013}},
      {"the first format's two sets, the second with checksums",
       [&] { return Earlier("media_format_1_ouro.bak"); },
       "MOVE 'Ouro_Data' TO '" + fixture_.DataFile("Ouro.mdf").string() +
           "', MOVE 'Ouro_Log' TO '" + fixture_.DataFile("Ouro.LDF").string() +
           "', FILE = 2, CHECKSUM",
       {}},
      {"the first format's set without checksums",
       [&] { return Earlier("media_format_1_ouro.bak"); },
       "MOVE 'Ouro_Data' TO '" + fixture_.DataFile("Ouro.mdf").string() +
           "', MOVE 'Ouro_Log' TO '" + fixture_.DataFile("Ouro.LDF").string() + "', CHECKSUM",
       {3187, 3013}},
      {"a flipped bit in the data",
       [&] { return FlipABitOfThePayload(fixture_.BackupFile(), "pedido 1"); },
       "",
       {3241, 3013}},
      {"a third file",
       [&] {
         // The script's moves name only Vendas_Data and Vendas_Log, so the third file is left
         // without a move.
         return CraftSet({Entry("Vendas_Data", fixture_.DataFile("Vendas.mdf"), "D", 5),
                          Entry("Vendas_Log", fixture_.DataFile("Vendas.LDF"), "L", 5),
                          Entry("Vendas_Mais", fixture_.DataFile("Vendas_Mais.ndf"), "D", 5)});
       },
       "",
       {3156, 3013}},
      {"logical names equal but for case",
       [&] {
         // The targets of the two moves differ; what clashes is the logical names, which are the
         // same once case is ignored.
         return CraftSet({Entry("Vendas_Data", fixture_.DataFile("a.mdf"), "D", 5),
                          Entry("VENDAS_DATA", fixture_.DataFile("a.ldf"), "L", 5)});
       },
       "MOVE 'Vendas_Data' TO '" + fixture_.DataFile("a.mdf").string() +
           "', MOVE 'VENDAS_DATA' TO '" + fixture_.DataFile("b.ldf").string() + "'",
       {3176, 3013}},
      {"a move outside the data folder",
       [&] { return fixture_.BackupFile(); },
       Moves() + ", MOVE 'Vendas_Data' TO '" + outside.string() + "'",
       {3156, 3013}},
      {"a move naming no file of the set",
       [&] { return fixture_.BackupFile(); },
       Moves() + ", MOVE 'Outro' TO '" + fixture_.DataFile("o.mdf").string() + "'",
       {3234, 3013}},
      {"sizes wrapping past 2^64", [&] { return CraftWrappingSizes(); }, "", {3241, 3013}},
      {"no such file", [&] { return Crafted(); }, "", {3201, 3013}},
      {"the earlier format", [&] { return Earlier(); }, "", {}},
      {"the earlier format, damaged",
       [&] { return FlipABitOfThePayload(Earlier(), "pedido antigo"); },
       "",
       {3241, 3013}},
      // Its checksum taken again over a data size that is not its content's.
      {"the earlier format, a size not its content's",
       [&] { return Earlier("earlier_format_wrong_size.bak"); },
       "",
       {3241, 3013}},
  };
  for (const Case& c : cases) {
    // CraftSet would add to a file left by the case before, and the other helpers refuse an
    // existing one.
    fs::remove(Crafted());
    // The previous case may have damaged this file, and a new backup would only be appended to it.
    // Starting afresh leaves exactly one set, which the case with FILE = 2 depends on.
    fs::remove(fixture_.BackupFile());
    fixture_.Run("BACKUP DATABASE Vendas TO VendasDEV");
    // Made before the first snapshot, so that writing the backup does not count as a change by the
    // statement.
    const fs::path backup = c.backup();
    // Verify is not used here because a case may replace the moves altogether, not just add to
    // them.
    const std::string verify = "RESTORE VERIFYONLY FROM DISK = '" + backup.string() + "' WITH " +
                               (c.with.empty() ? Moves() : c.with);
    const auto before = Snapshot(fixture_.Instance().parent_path());
    // The whole list is compared, in order: the cause first, then 3013, which ends the statement.
    EXPECT_EQ(fixture_.MessageNumbersOf(verify), c.numbers) << c.name;
    EXPECT_EQ(Snapshot(fixture_.Instance().parent_path()), before) << c.name;
  }
  // What the file list cannot see: the flipped bit is in the data, after the header.
  FlipABitOfThePayload(fixture_.BackupFile(), "pedido 1");
  EXPECT_TRUE(fixture_
                  .MessageNumbersOf("RESTORE FILELISTONLY FROM DISK = '" +
                                    fixture_.BackupFile().string() + "'")
                  .empty());
  // The restore does read the data, so it meets the flipped bit and fails with the same numbers as
  // the verification.
  EXPECT_EQ(fixture_.MessageNumbersOf(fixture_.RestoreInto("Vendas")),
            (std::vector<int>{3241, 3013}));
  // Although REPLACE was given, the refused restore left the existing database as it was.
  EXPECT_EQ(fixture_.Payload("Vendas"), "pedido 1: 3 caixas");
}

TEST_F(VerifyOnlyTest, ASoundSetIsReportedValidWithItsProgress) {
  // 3 << 20 is 3145728 bytes.
  fixture_.SetPayload("Vendas", std::string(3 << 20, 'v'));
  fixture_.Run("BACKUP DATABASE Vendas TO VendasDEV");
  // The constructor's backup is set 1, so the large one is set 2. STATS = 25 reports at 25, 50, 75
  // and 100 percent, before the final message.
  const auto reply = fixture_.Run(Verify(fixture_.BackupFile(), ", FILE = 2, STATS = 25"));
  EXPECT_EQ(test::Texts(reply),
            (std::vector<std::string>{"25 percent processed.", "50 percent processed.",
                                      "75 percent processed.", "100 percent processed.",
                                      "The backup set on file 2 is valid."}));
}

// The client shows the cause, then the error that ends the statement, as the real one does.
TEST_F(VerifyOnlyTest, TheClientShowsTheCauseAndTheEnd) {
  FlipABitOfThePayload(fixture_.BackupFile(), "pedido 1");
  const auto result = fixture_.Osql(Verify(fixture_.BackupFile()));
  EXPECT_NE(result.exitCode, 0);
  // The name depends on the machine that runs the test, so the expected text takes it from the
  // engine.
  const std::string server = platform::local::LocalServerName();
  // Comparing the complete output also proves the order of the two messages and that nothing else
  // is printed.
  EXPECT_EQ(result.out, "Msg 3241, Level 16, State 1, Server " + server +
                            ", Line 1\nThe media family on device '" +
                            fixture_.BackupFile().string() +
                            "' is incorrectly formed. SQL Server cannot process this media "
                            "family.\nMsg 3013, Level 16, State 1, Server " +
                            server + ", Line 1\nVERIFY DATABASE is terminating abnormally.\n");
}

// SQL Server 2000 says the set is valid without its position, and knows neither MOVE nor
// CHECKSUM in VERIFYONLY.
TEST(VerifyOnlyOn2000Test, AnswersAsSqlServer2000) {
  // No version is set here, so the instance takes the one the engine assumes by default.
  test::StorageFixture fixture;
  fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
  const std::string verify =
      "RESTORE VERIFYONLY FROM DISK = '" + fixture.BackupFile().string() + "'";
  EXPECT_EQ(test::Texts(fixture.Run(verify)),
            (std::vector<std::string>{"The backup set is valid."}));
  // A single number without the closing 3013: the option is refused outright, before any
  // verification fails.
  EXPECT_EQ(fixture.MessageNumbersOf(verify + " WITH MOVE 'Vendas_Data' TO 'x.mdf'"),
            (std::vector<int>{170}));
  EXPECT_EQ(fixture.MessageNumbersOf(verify + " WITH CHECKSUM"), (std::vector<int>{155}));
  EXPECT_EQ(fixture.MessageNumbersOf(verify + " WITH NOREWIND"), (std::vector<int>{155}));
}

// A sound backup made on another computer, whose folders do not exist here: SQL Server 2000
// checks only that the set is whole and readable, later servers also where its files would go.
// A newer server's set fails on both; a damaged one on 2000 (later ones stop at the paths).
TEST(VerifyOnlyEachServerTest, OnlyLaterServersLookAtTheRecordedPaths) {
  // The numbers are those expected for the older, sound set, and an empty list means it is valid.
  struct Server {
    const char* version;
    std::vector<int> elsewhere;
    std::string newer;  // the start of the 3169 text
  };
  const Server servers[] = {
      {"8.00.2039",
       {},
       "The backed-up database has on-disk structure version 655. The server "
       "supports version 539 and cannot restore or upgrade this database."},
      {"9.00.1399.06",
       {3156, 3013},
       "The database was backed up on a server running version 10.00.1600. That version is "
       "incompatible with this server, which is running version 9.00.1399."}};
  for (const Server& server : servers) {
    // Has to come before the fixture, whose instance is created with this version.
    const test::ScopedVariable version("UTILBD_SERVER_VERSION", server.version);
    test::StorageFixture fixture;
    const fs::path elsewhere = fixture.Instance().parent_path() / "copias" / "outra.bak";
    const fs::path source = fixture.Instance().parent_path() / "fonte";
    // The text is 20 bytes long, the size both entries below record; the same file serves as data
    // and as log.
    WriteAll(source, "pedido de outra loja");
    BackupSet set;
    set.database = "Loja";
    set.files = {Entry("Loja_Data", "D:\\Outra\\Dados\\Loja.mdf", "D", 20),
                 Entry("Loja_Log", "D:\\Outra\\Dados\\Loja_log.LDF", "L", 20)};
    // This version is no newer than either server, so the first set can fail only because of its
    // paths.
    set.serverVersion = "8.00.2039";
    platform::local::AppendBackupSet(elsewhere, elsewhere.string(), set, {source, source});
    // The same set again from a later server becomes set 2, reached with FILE = 2 below.
    set.serverVersion = "10.0.1600.22";
    platform::local::AppendBackupSet(elsewhere, elsewhere.string(), set, {source, source});
    // Without any MOVE the recorded folders on drive D apply, and without FILE the first set is
    // read.
    const std::string verify = "RESTORE VERIFYONLY FROM DISK = '" + elsewhere.string() + "'";
    EXPECT_EQ(fixture.MessageNumbersOf(verify), server.elsewhere) << server.version;
    try {
      fixture.Run(verify + " WITH FILE = 2");
      // Reached only if the statement did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << server.version << ": a newer server's set verified";
    } catch (const ServerError& error) {
      EXPECT_EQ(error.Number(), 3169);
      // Only the start of the text is compared; the table does not give the rest.
      EXPECT_TRUE(std::string(error.what()).starts_with(server.newer)) << error.what();
      EXPECT_EQ(error.Messages().back().text, "VERIFY DATABASE is terminating abnormally.");
    }
    std::string bytes = test::ReadAll(elsewhere);
    // The search finds the first set's data, the one verified next. "pedido" becomes "peeido",
    // with the length unchanged.
    bytes[bytes.find("pedido de outra") + 2] ^= 1;
    WriteAll(elsewhere, bytes);
    // An empty list marks the server that ignores the paths; it gets as far as the data and
    // reports 3241. The other still stops at 3156, as it did before the damage.
    EXPECT_EQ(fixture.MessageNumbersOf(verify).front(), server.elsewhere.empty() ? 3241 : 3156)
        << server.version;
  }
}

}  // namespace
