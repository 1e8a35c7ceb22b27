// SPDX-License-Identifier: MIT
// Backup sets of each kind and server: RESTORE HEADERONLY, FILE = n, the refusals of RESTORE
// DATABASE, and an existing database left byte for byte as it was by every failed restore.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/local/engine/local_server.h"
#include "platform/local/engine/progress_report.h"
#include "platform/local/storage/backup_file.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/file_names.h"
#include "platform/local/storage/server_error.h"
#include "platform/os/utf8_path.h"
#include "storage_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::local::ServerError;

// A column of a HEADERONLY answer, by name.
std::optional<std::string> Column(const platform::RowSet& rows, std::size_t row,
                                  const std::string& name) {
  // Columns are looked up by name because their number and order depend on the server version
  // played. at() throws on a missing row or a short one, which fails the test instead of reading
  // past the end.
  for (std::size_t i = 0; i < rows.columns.size(); ++i) {
    if (rows.columns[i] == name) return rows.rows.at(row).at(i);
  }
  // A missing column is recorded as a failure without stopping the test. The empty result then
  // also differs from the text the caller expects, so the calling line is reported too.
  ADD_FAILURE() << "no column " << name;
  return std::nullopt;
}

// The options are appended as they stand, so they must bring their own leading space, as in " WITH
// FILE = 2".
std::string HeaderOnly(const fs::path& backup, const std::string& options = "") {
  return "RESTORE HEADERONLY FROM DISK = '" + backup.string() + "'" + options;
}

// Full, log and differential sets of Vendas, in that order, in the device's file.
class BackupSetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::local::LocalServer server(fixture_.Instance());
    // The order counts: the login must exist before sp_adduser can map it into Vendas, and the
    // user before it can join a role.
    server.Run("SP_ADDLOGIN VELMORA, secret, VENDAS, BRAZILIAN", {}, "master");
    server.Run("SP_ADDUSER VELMORA", {}, "Vendas");
    server.Run("SP_ADDROLEMEMBER DB_DATAREADER, VELMORA", {}, "Vendas");
    // Known text goes into the log file before the first backup, so that a test can later find
    // these ten bytes inside the backup file and damage them there.
    std::ofstream(fixture_.DataFile("Vendas_log.LDF"), std::ios::binary) << "registro 1";
    fixture_.Run("BACKUP DATABASE Vendas TO VendasDEV");
    fixture_.Run("BACKUP LOG Vendas TO VendasDEV");
    // Each backup appends to the same file, giving positions 1, 2 and 3. This last one alone asks
    // for CHECKSUM, which is what the header test tells apart.
    fixture_.Run("BACKUP DATABASE Vendas TO VendasDEV WITH DIFFERENTIAL, CHECKSUM");
  }

  // Members are built in declaration order, so the version is set before the fixture exists and is
  // restored only after the fixture is gone. Swapping the two lines would build the fixture
  // without it.
  test::ScopedVariable version_{"UTILBD_SERVER_VERSION", "15.0.2000.5"};
  test::StorageFixture fixture_;
};

TEST_F(BackupSetsTest, HeaderOnlyGivesOneRowPerSetWithItsKindPositionAndServer) {
  const auto all = fixture_.Run(HeaderOnly(fixture_.BackupFile())).rows;
  ASSERT_EQ(all.rows.size(), 3u);
  // BackupType codes in the order SetUp wrote the sets: 1 for the full, 2 for the log and 5 for
  // the differential.
  const char* types[] = {"1", "2", "5"};
  const char* descriptions[] = {"Database", "Transaction Log", "Database Differential"};
  for (std::size_t row = 0; row < 3; ++row) {
    EXPECT_EQ(Column(all, row, "BackupType"), types[row]);
    EXPECT_EQ(Column(all, row, "BackupTypeDescription"), descriptions[row]);
    EXPECT_EQ(Column(all, row, "Position"), std::to_string(row + 1));
    EXPECT_EQ(Column(all, row, "DatabaseName"), "Vendas");
    EXPECT_EQ(Column(all, row, "SoftwareVersionMajor"), "15");
    EXPECT_EQ(Column(all, row, "SoftwareVersionMinor"), "0");
    EXPECT_EQ(Column(all, row, "SoftwareVersionBuild"), "2000");
    EXPECT_EQ(Column(all, row, "DatabaseVersion"), "904");
    // Rows count from 0, so row 2 is the third set, the one written WITH CHECKSUM.
    EXPECT_EQ(Column(all, row, "HasBackupChecksums"), row == 2 ? "1" : "0");
    const auto started = Column(all, row, "BackupStartDate");
    const auto finished = Column(all, row, "BackupFinishDate");
    // Both values are dereferenced below, so an absent one has to end the test here.
    ASSERT_TRUE(started && finished);
    EXPECT_TRUE(std::regex_match(*started, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.000)")))
        << *started;
    // The dates are fixed in width and run from year down to second, so comparing them as text is
    // comparing them in time. Equal values are allowed, as a backup may start and finish within
    // one second.
    EXPECT_LE(*started, *finished);
  }
  // FILE = 2 narrows the answer to one row, yet that row keeps its position in the file, 2, and
  // isn't renumbered to 1.
  const auto second = fixture_.Run(HeaderOnly(fixture_.BackupFile(), " WITH FILE = 2")).rows;
  ASSERT_EQ(second.rows.size(), 1u);
  EXPECT_EQ(Column(second, 0, "Position"), "2");
  EXPECT_EQ(Column(second, 0, "BackupType"), "2");
  // The file holds three sets, so asking for a fourth gives 3246, followed by 3013, the message
  // that ends a failed statement.
  EXPECT_EQ(fixture_.MessageNumbersOf(HeaderOnly(fixture_.BackupFile(), " WITH FILE = 4")),
            (std::vector<int>{3246, 3013}));
}

// Each server answers with its own columns: 2000's list, which 2005 extends and later servers
// extend again.
TEST(HeaderOnlyColumnsTest, EachServerHasItsOwnColumns) {
  struct Server {
    const char* version;
    std::size_t columns;
    const char* last;
  };
  const Server servers[] = {{"8.00.2039", 33, "Collation"},
                            {"9.00.1399.06", 51, "BackupSetGUID"},
                            {"10.50.1600.1", 52, "CompressedBackupSize"},
                            {"11.0.2100.60", 53, "Containment"},
                            {"15.0.2000.5", 56, "EncryptorType"},
                            {"16.0.1000.6", 59, "CompressionAlgorithm"}};
  for (const Server& server : servers) {
    // Version and fixture are made anew in each round, the version first, so that both the backup
    // and its header come from the server under test.
    const test::ScopedVariable version("UTILBD_SERVER_VERSION", server.version);
    test::StorageFixture fixture;
    fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
    const auto rows = fixture.Run(HeaderOnly(fixture.BackupFile())).rows;
    EXPECT_EQ(rows.columns.size(), server.columns) << server.version;
    EXPECT_EQ(rows.columns.back(), server.last) << server.version;
    EXPECT_EQ(rows.columns.at(2), "BackupType") << server.version;
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0].size(), server.columns);
  }
}

TEST_F(BackupSetsTest, BackupsReportWhatTheyReadInTheTimeItTook) {
  const std::regex pages(R"(\d+ pages in \d+\.\d{3} seconds \(\d+\.\d{3} MB/sec\)\.)");
  const auto log = test::Texts(fixture_.Run("BACKUP LOG Vendas TO VendasDEV"));
  ASSERT_EQ(log.size(), 2u);
  // SetUp left three sets in the file, so this one is number 4. The log's ten bytes still count as
  // one whole page.
  EXPECT_EQ(log[0], "Processed 1 pages for database 'Vendas', file 'Vendas_Log' on file 4.");
  EXPECT_TRUE(log[1].starts_with("BACKUP LOG successfully processed 1 pages in ")) << log[1];
  EXPECT_TRUE(std::regex_search(log[1], pages)) << log[1];
  const auto differential =
      test::Texts(fixture_.Run("BACKUP DATABASE Vendas TO VendasDEV WITH DIFFERENTIAL"));
  // One message for each of the two files, then the total: 1 page of data and 1 of log make the 2
  // pages stated.
  ASSERT_EQ(differential.size(), 3u);
  EXPECT_TRUE(differential[2].starts_with(
      "BACKUP DATABASE WITH DIFFERENTIAL successfully processed 2 pages in "))
      << differential[2];
  // The restore names the database restored into and the set it read.
  const auto restore = test::Texts(fixture_.Run(fixture_.RestoreInto("Copia", ", FILE = 1")));
  ASSERT_EQ(restore.size(), 3u);
  EXPECT_EQ(restore[0], "Processed 1 pages for database 'Copia', file 'Vendas_Data' on file 1.");
  EXPECT_TRUE(restore[2].starts_with("RESTORE DATABASE successfully processed 2 pages in "))
      << restore[2];
  EXPECT_TRUE(std::regex_search(restore[2], pages)) << restore[2];
}

// The figures are the ones given: 8 KB pages over the seconds taken, in thousandths.
TEST(PagesAndRateTest, StatesThePagesAndTheTimeItIsGiven) {
  using std::chrono::milliseconds;
  // 128 pages of 8 KB are 1 MB, and over 2 seconds that is 0.500 MB/sec.
  EXPECT_EQ(platform::local::PagesAndRate(128, milliseconds(2000)),
            "128 pages in 2.000 seconds (0.500 MB/sec)");
  // 3 pages are 24 KB, or 0.0234 MB; divided by 1.234 seconds this is 0.01899, rounded to 0.019.
  EXPECT_EQ(platform::local::PagesAndRate(3, milliseconds(1234)),
            "3 pages in 1.234 seconds (0.019 MB/sec)");
  // Ten microseconds are raised to the smallest time shown, 0.001 seconds, which also keeps the
  // divisor above zero: 16 KB are 0.015625 MB, hence 15.625 MB/sec.
  EXPECT_EQ(platform::local::PagesAndRate(2, std::chrono::microseconds(10)),
            "2 pages in 0.001 seconds (15.625 MB/sec)");
}

// Over the existing Vendas, every restore that cannot be done fails with the server's messages
// and leaves Vendas's records and both its files exactly as they were.
TEST_F(BackupSetsTest, EveryFailedRestoreOverADatabaseLeavesItAsItWas) {
  const fs::path newer = fixture_.Instance().parent_path() / "copias" / "nova.bak";
  {
    platform::local::BackupSet set;
    set.database = "Vendas";
    // The fixture plays 15.0.2000.5, so a set that claims version 16 has to be written by hand;
    // the instance's own BACKUP would stamp its own version.
    set.serverVersion = "16.0.1000.6";
    set.files = {{"Vendas_Data", "v.mdf", "D", "PRIMARY", 4, 0},
                 {"Vendas_Log", "v.ldf", "L", {}, 4, 0}};
    const fs::path source = fixture_.Instance().parent_path() / "fonte";
    std::ofstream(source, std::ios::binary) << "aaaa";
    platform::local::AppendBackupSet(newer, newer.string(), set, {source, source});
  }
  const fs::path damaged = fixture_.Instance().parent_path() / "copias" / "danificado.bak";
  {
    fs::copy_file(fixture_.BackupFile(), damaged);
    std::string bytes = test::ReadAll(damaged);
    // Flipping the lowest bit turns the "g" of "registro" into "f". The length and the layout stay
    // as they were, so only a check of the contents can notice. find() stops at the first match,
    // which lies in the full set, the one a restore without FILE reads.
    bytes[bytes.find("registro 1") + 2] ^= 1;  // the log file's bytes, past the data file's
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes;
  }
  const std::string estoqueLog =
      platform::local::Catalogue(fixture_.Instance()).FindDatabase("estoque").value().logPath;
  struct Case {
    const char* name;
    std::string statement;
    std::vector<int> numbers;
  };
  // Ends in a comma and a space because a second MOVE always follows it. The data file stays at
  // its own path, so the log's target alone is at fault in those cases.
  const std::string moveData =
      "MOVE 'Vendas_Data' TO '" + fixture_.DataFile("Vendas.mdf").string() + "', ";
  std::vector<Case> cases = {
      {"a log set", fixture_.RestoreInto("Vendas", ", FILE = 2, REPLACE"), {3135, 3013}},
      {"a differential set", fixture_.RestoreInto("Vendas", ", FILE = 3, REPLACE"), {3117, 3013}},
      {"no such set", fixture_.RestoreInto("Vendas", ", FILE = 7, REPLACE"), {3246, 3013}},
      {"a newer server's set", fixture_.RestoreFrom(newer, "Vendas", ", REPLACE"), {3169, 3013}},
      {"damaged bytes", fixture_.RestoreFrom(damaged, "Vendas", ", REPLACE"), {3241, 3013}},
      {"another database's file",
       "RESTORE DATABASE Vendas FROM DISK = '" + fixture_.BackupFile().string() + "' WITH " +
           moveData + "MOVE 'Vendas_Log' TO '" + estoqueLog + "', REPLACE",
       {1834, 3013}},
  };
#ifdef _WIN32
  // Windows names files ignoring case: estoque's log under other capitals is the same file.
  std::string otherCase = estoqueLog;
  // XOR with 0x20 swaps the case of an ASCII letter, "e" (0x65) becoming "E" (0x45); other
  // characters are XORed with 0 and stay unchanged.
  for (char& c : otherCase) c = static_cast<char>(c ^ (std::isalpha(c) ? 0x20 : 0));
  cases.push_back({"another database's file in other capitals",
                   "RESTORE DATABASE Vendas FROM DISK = '" + fixture_.BackupFile().string() +
                       "' WITH " + moveData + "MOVE 'Vendas_Log' TO '" + otherCase + "', REPLACE",
                   {1834, 3013}});
#endif
  // Taken once, before the first case, and compared after each one, so the first restore that
  // changes anything is reported under its own name.
  const std::string before = fixture_.StateOf("Vendas");
  for (const Case& c : cases) {
    EXPECT_EQ(fixture_.MessageNumbersOf(c.statement), c.numbers) << c.name;
    EXPECT_EQ(fixture_.StateOf("Vendas"), before) << c.name;
  }
  fixture_.ExpectWholeAfterReopening();
  // The same restore of the full set goes through.
  EXPECT_EQ(fixture_.MessageNumbersOf(fixture_.RestoreInto("Vendas", ", FILE = 1, REPLACE")),
            std::vector<int>{});
}

// A client killed while the restore writes its files leaves Vendas as it was.
TEST_F(BackupSetsTest, AKilledRestoreLeavesTheDatabaseAsItWas) {
  // The contents are changed after the backup was taken. Otherwise a finished restore could bring
  // back the very state it replaced, and the comparison below would prove nothing.
  fixture_.SetPayload("Vendas", "atual");
  const std::string before = fixture_.StateOf("Vendas");
  for (const char* step : {"stage-listed", "restore-staged"}) {
    const auto killed = fixture_.StoppableOsql(
        fixture_.RestoreInto("Vendas", ", FILE = 1, REPLACE"), {{"UTILBD_STOP_AT", step}});
    // A restore that never reached the named step would run to its end and exit with 0, so this
    // also guards against a step name that no longer exists.
    EXPECT_NE(killed.exitCode, 0) << step << ": " << killed.out;
    fixture_.ExpectWholeAfterReopening();
    EXPECT_EQ(fixture_.StateOf("Vendas"), before) << step;
  }
}

// The file names of the system: on Windows, letter case makes no other file.
TEST(FileNamesTest, CompareAsTheSystemDoes) {
  // The two paths differ in letter case alone, in both stem and extension.
  const fs::path upper = platform::os::Utf8Path("/dados/X_log.LDF");
  const fs::path lower = platform::os::Utf8Path("/dados/x_LOG.ldf");
  EXPECT_TRUE(platform::local::SameFileName(upper, upper));
  EXPECT_FALSE(platform::local::SameFileName(upper, platform::os::Utf8Path("/dados/X_log2.LDF")));
#ifdef _WIN32
  EXPECT_TRUE(platform::local::SameFileName(upper, lower));
#else
  EXPECT_FALSE(platform::local::SameFileName(upper, lower));
#endif
}

}  // namespace
