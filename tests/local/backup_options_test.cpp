// SPDX-License-Identifier: MIT
// BACKUP TO DISK with INIT, CHECKSUM and STATS, the checksums that RESTORE and VERIFYONLY then
// check, and backup files that are the instance's own files under another name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/local/storage/backup_file.h"
#include "platform/local/storage/backup_media_format.h"
#include "platform/local/storage/file_handle.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "storage_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::local::ServerError;

// The first data chunk of the file's first set changed, and sealed again so that its own check
// passes: only a content checksum can tell.
void ResealAChangedChunk(const fs::path& backup) {
  namespace media = platform::local::media;
  // The reader is used only for the size of the data file in set 1. The buffer below holds one
  // chunk header plus that whole size, so this helper works only while the payload fits in a
  // single chunk, as the fixture's "pedido 1: 3 caixas" of 18 bytes does.
  const platform::local::BackupReader reader(backup, backup.string());
  const auto size = static_cast<std::size_t>(reader.Set().files[0].size);
  platform::local::FileHandle file(backup, platform::local::FileHandle::Open::kReadWrite);
  // The offset of the first set is looked up and not assumed, because INIT puts a new set where no
  // visible one lies and so moves it within the file.
  const std::uint64_t first = media::ReadSuperblock(file)->first;
  const std::uint64_t chunkAt = media::ReadSetHeader(file, first, file.Size())->dataOffset;
  std::vector<unsigned char> chunk(media::kChunkHeader + size);
  file.ReadAt(chunkAt, chunk.data(), chunk.size());
  // Flipping one bit always changes the byte and keeps the length: the "p" (0x70) of "pedido"
  // becomes "P" (0x50).
  chunk[media::kChunkHeader] ^= 0x20;
  // Sealing must follow the change and use the seed for this same set offset, or the chunk's own
  // check would fail first and the content checksum would not be what is tested.
  media::SealChunk(chunk.data(), size, media::ChunkSeed(first, 0, 0));
  file.WriteAt(chunkAt, chunk.data(), chunk.size());
}

// An instance playing SQL Server 2005 (which has CHECKSUM), backing up to a disk path.
class BackupOptionsTest : public ::testing::Test {
 protected:
  // The options are appended as they are, so a caller passes them with their leading space and
  // WITH; an empty string leaves the server's defaults.
  std::string BackupTo(const std::string& options) const {
    return "BACKUP DATABASE Vendas TO DISK = '" + fixture_.BackupFile().string() + "'" + options;
  }
  std::string Verify(const std::string& options = "") const {
    return "RESTORE VERIFYONLY FROM DISK = '" + fixture_.BackupFile().string() + "'" + options;
  }

  // Declared before the fixture so that the version is already set when the fixture is built, and
  // is put back only after the fixture is gone.
  test::ScopedVariable version_{"UTILBD_SERVER_VERSION", "9.00.1399.06"};
  test::StorageFixture fixture_;
};

TEST_F(BackupOptionsTest, StatsReportsEachTenthAsTheWorkGoesThenThePages) {
  // 5 MiB in pages of 8 KiB makes the 640 pages expected below.
  fixture_.SetPayload("Vendas", std::string(5 << 20, 'v'));
  // A bare STATS also reports in steps of ten, and the order of the options does not matter. The
  // last spelling has no INIT, so it appends a second set, which the VERIFYONLY with FILE = 2
  // further down needs.
  for (const char* options :
       {" WITH INIT, CHECKSUM, STATS = 10", " WITH STATS, CHECKSUM, INIT", " WITH STATS=10"}) {
    const auto reply = fixture_.Run(BackupTo(options));
    // Ten lines of progress come first, at indexes 0 to 9, and then three closing messages, of
    // which the one at index 10 counts the data file's pages.
    ASSERT_EQ(reply.messages.size(), 13u) << options;
    for (int tenth = 1; tenth <= 10; ++tenth) {
      EXPECT_EQ(reply.messages[tenth - 1].text, std::to_string(10 * tenth) + " percent processed.");
      EXPECT_EQ(reply.messages[tenth - 1].number, 3211);
    }
    EXPECT_TRUE(reply.messages[10].text.starts_with("Processed 640 pages for database 'Vendas'"))
        << reply.messages[10].text;
  }
  // The client prints each line as the server sends it, before the pages.
  const auto shown = fixture_.Osql(Verify(" WITH FILE = 2, STATS = 50"));
  EXPECT_EQ(shown.out,
            "50 percent processed.\n100 percent processed.\nThe backup set on file 2 is valid.\n");
  // 40 does not divide 100, so the reports are 40, 80 and then a closing 100. The options start
  // with a comma because the fixture's statement already has its WITH clause.
  const auto restored = fixture_.Run(fixture_.RestoreInto("Copia", ", STATS = 40"));
  const std::vector<std::string> texts = test::Texts(restored);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
            (std::vector<std::string>{"40 percent processed.", "80 percent processed.",
                                      "100 percent processed."}));
  EXPECT_EQ(fixture_.Payload("Copia"), std::string(5 << 20, 'v'));
}

TEST_F(BackupOptionsTest, InitReplacesTheSetsOfTheFileAndNoinitAppends) {
  // The file does not exist yet, so this set becomes number 1 and the NOINIT backup after it
  // number 2.
  fixture_.Run(BackupTo(""));
  fixture_.SetPayload("Vendas", "segundo");
  fixture_.Run(BackupTo(" WITH NOINIT"));
  EXPECT_EQ(fixture_.MessageNumbersOf(Verify(" WITH FILE = 2")), std::vector<int>{});

  std::uintmax_t largest = 0;
  for (const char* payload : {"terceiro", "quarto", "quinto", "sexto"}) {
    fixture_.SetPayload("Vendas", payload);
    const auto reply = fixture_.Run(BackupTo(" WITH INIT"));
    EXPECT_TRUE(reply.messages.at(0).text.ends_with("on file 1.")) << reply.messages.at(0).text;
    EXPECT_EQ(fixture_.PayloadInSet(1), payload);
    // INIT leaves a single visible set, so asking for the second finds none (3246), and the
    // statement ends with 3013.
    EXPECT_EQ(fixture_.MessageNumbersOf(Verify(" WITH FILE = 2")), (std::vector<int>{3246, 3013}));
    largest = std::max(largest, fs::file_size(fixture_.BackupFile()));
  }
  // Each new set goes where no visible set lies, and the file does not grow with every INIT.
  EXPECT_LE(fs::file_size(fixture_.BackupFile()), largest);
  fixture_.SetPayload("Vendas", "sétimo");
  EXPECT_TRUE(
      fixture_.Run(BackupTo(" WITH FORMAT, NOINIT")).messages.at(0).text.ends_with("file 2."));
  // Beside an explicit NOINIT, FORMAT does not discard anything: set 1 is still there and the new
  // one follows it.
  EXPECT_EQ(fixture_.PayloadInSet(1), "sexto");
  EXPECT_EQ(fixture_.PayloadInSet(2), "sétimo");
  // A restore that names no FILE reads set 1, hence the older payload.
  fixture_.Run(fixture_.RestoreInto("Copia", ""));
  EXPECT_EQ(fixture_.Payload("Copia"), "sexto");

  // FORMAT replaces sets, never a file that holds none.
  const fs::path notes = fixture_.Instance().parent_path() / "copias" / "notas.txt";
  std::ofstream(notes) << "não é um backup";
  EXPECT_EQ(fixture_.MessageNumbersOf("BACKUP DATABASE Vendas TO DISK = '" + notes.string() +
                                      "' WITH FORMAT"),
            (std::vector<int>{3241, 3013}));
  EXPECT_EQ(test::ReadAll(notes), "não é um backup");
}

TEST_F(BackupOptionsTest, ChecksumsAreCheckedWhereTheSetHasThem) {
  fixture_.Run(BackupTo(""));
  // Asking for CHECKSUM on a set that was written without checksums is an error in itself (3187),
  // even though the set is whole.
  EXPECT_EQ(fixture_.MessageNumbersOf(Verify(" WITH CHECKSUM")), (std::vector<int>{3187, 3013}));
  ResealAChangedChunk(fixture_.BackupFile());
  EXPECT_EQ(fixture_.MessageNumbersOf(Verify()), std::vector<int>{});  // nothing to tell it by

  fixture_.Run(BackupTo(" WITH INIT, CHECKSUM"));
  EXPECT_EQ(fixture_.MessageNumbersOf(Verify(" WITH CHECKSUM")), std::vector<int>{});
  // The same change as before, now in a set that has checksums; since INIT replaced the earlier
  // one, it is again the first set that is altered.
  ResealAChangedChunk(fixture_.BackupFile());
  EXPECT_EQ(fixture_.MessageNumbersOf(Verify(" WITH CHECKSUM")), (std::vector<int>{3189, 3013}));
  // The checksums are compared even when the statement does not ask for it, because the set has
  // them.
  EXPECT_EQ(fixture_.MessageNumbersOf(Verify()), (std::vector<int>{3189, 3013}));
  EXPECT_EQ(fixture_.MessageNumbersOf(fixture_.RestoreInto("Vendas")),
            (std::vector<int>{3189, 3013}));
  // The refused restore has not touched the database it was to replace.
  EXPECT_EQ(fixture_.Payload("Vendas"), "pedido 1: 3 caixas");
  fixture_.ExpectWholeAfterReopening();
}

TEST_F(BackupOptionsTest, FailuresEndWithTheTerminationMessage) {
  // The folder "nada" does not exist, so the device cannot be opened (3201).
  EXPECT_EQ(fixture_.MessageNumbersOf("BACKUP DATABASE Vendas TO DISK = '" +
                                      (fixture_.Instance() / "nada" / "v.bak").string() + "'"),
            (std::vector<int>{3201, 3013}));
  EXPECT_EQ(fixture_.MessageNumbersOf("BACKUP DATABASE Nada TO DISK = 'v.bak'"),
            (std::vector<int>{911, 3013}));
  // Mistakes in the statement's syntax, here an unknown option and a STATS value that is not a
  // number, are answered alone, without the closing 3013.
  EXPECT_EQ(fixture_.MessageNumbersOf(BackupTo(" WITH VELOCIDADE")), std::vector<int>{155});
  EXPECT_EQ(fixture_.MessageNumbersOf(BackupTo(" WITH STATS = x")), std::vector<int>{170});
}

// A hard link gives one of the instance's own files another name: the backup must not write a
// set into it.
TEST_F(BackupOptionsTest, AnotherNameForAnInstanceFileIsRefused) {
  const fs::path copias = fixture_.Instance().parent_path() / "copias";
  // One file of each kind: a data file, the log of a database other than the one being backed up,
  // and the instance's catalogue.
  const fs::path own[] = {fixture_.DataFile("Vendas.mdf"), fixture_.DataFile("estoque_log.LDF"),
                          platform::local::CatalogueFile(fixture_.Instance())};
  for (const fs::path& file : own) {
    ASSERT_TRUE(fs::exists(file)) << file;
    const fs::path link = copias / ("link-" + file.filename().string());
    // The overload that takes an error code does not throw, so a file system without hard links
    // skips the test and does not fail it.
    std::error_code linked;
    fs::create_hard_link(file, link, linked);
    if (linked) GTEST_SKIP() << "no hard links here: " << linked.message();
    // The link and the file share the same bytes, so a write through the link would show when the
    // file itself is read again.
    const std::string before = test::ReadAll(file);
    const std::string statement =
        "BACKUP DATABASE Vendas TO DISK = '" + link.string() + "' WITH NOINIT";
    try {
      fixture_.Run(statement);
      // A failure that does not stop the test, so the remaining files are still tried.
      ADD_FAILURE() << "wrote into " << file;
    } catch (const ServerError& error) {
      EXPECT_EQ(error.Number(), 3201) << file;
      EXPECT_EQ(error.Messages().back().number, 3013);
    }
    EXPECT_EQ(test::ReadAll(file), before) << file;
  }
  EXPECT_EQ(fixture_.Payload("Vendas"), "pedido 1: 3 caixas");
  fixture_.ExpectWholeAfterReopening();
}

TEST(BackupOptionsOn2000Test, AnswersAsSqlServer2000) {
  // No version is set here, unlike in the class above, and the fixture's default instance answers
  // as SQL Server 2000.
  test::StorageFixture fixture;
  fixture.SetPayload("Vendas", std::string(3 << 20, 'v'));
  const std::string backup = "BACKUP DATABASE Vendas TO VendasDEV WITH ";
  try {
    fixture.Run(backup + "INIT, CHECKSUM");
    ADD_FAILURE() << "CHECKSUM taken";
  } catch (const ServerError& error) {
    // A single message: an option this version does not know is a syntax error, not followed by
    // 3013.
    EXPECT_EQ(error.Messages().size(), 1u);
    EXPECT_EQ(error.Number(), 155);
    EXPECT_EQ(error.Level(), 15);
    EXPECT_STREQ(error.what(), "'CHECKSUM' is not a recognized BACKUP option.");
  }
  // The statement was refused before the backup file was created.
  EXPECT_FALSE(fs::exists(fixture.BackupFile()));
  const auto reply = fixture.Run(backup + "INIT, STATS = 50");
  const std::vector<std::string> texts = test::Texts(reply);
  // This version says "backed up" and "restored" where 2005 says "processed" for both.
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 2),
            (std::vector<std::string>{"50 percent backed up.", "100 percent backed up."}));
  const auto restored = fixture.Run(fixture.RestoreInto("Copia", ", STATS = 50"));
  EXPECT_EQ(restored.messages.at(0).text, "50 percent restored.");
}

}  // namespace
