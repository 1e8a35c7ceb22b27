// SPDX-License-Identifier: MIT
// A small file of each backup format the stand-in reads, kept as written then: each is still
// listed, verified and restored, so a change to the format (a magic, a checksum, a layout) fails
// here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/local/storage/database_payload.h"
#include "storage_fixture.h"

namespace {

namespace fs = std::filesystem;

struct StoredSet {
  const char* type;       // BackupType
  const char* major;      // SoftwareVersionMajor: the reader's own for formats that kept none
  const char* checksums;  // HasBackupChecksums
};

struct Format {
  const char* file;
  const char* database;      // as the files' logical names begin
  const char* firstPayload;  // the data file of set 1
  std::vector<StoredSet> sets;
};

std::optional<std::string> Column(const platform::RowSet& rows, std::size_t row,
                                  const std::string& name) {
  for (std::size_t i = 0; i < rows.columns.size(); ++i) {
    if (rows.columns[i] == name) return rows.rows.at(row).at(i);
  }
  return "no column " + name;
}

TEST(BackupFormatsTest, EachFormatOnFileIsListedVerifiedAndRestored) {
  const Format formats[] = {
      // A SQLite container, the first stand-in's.
      {"earlier_format_vendas.bak", "Vendas", "pedido antigo: 2 caixas", {{"1", "15", "0"}}},
      // Media of sets that recorded neither kind nor server; the second with checksums.
      {"media_format_1_ouro.bak",
       "Ouro",
       "pedido ouro: 7 caixas",
       {{"1", "15", "0"}, {"1", "15", "1"}}},
      // Full, log and differential sets, written by a SQL Server 2005 stand-in.
      {"media_format_2_ouro.bak",
       "Ouro",
       "pedido ouro: 9 caixas",
       {{"1", "9", "0"}, {"2", "9", "0"}, {"5", "9", "1"}}},
  };
  const test::ScopedVariable version("UTILBD_SERVER_VERSION", "15.0.2000.5");
  for (const Format& format : formats) {
    test::StorageFixture fixture;
    const fs::path backup = fixture.Instance().parent_path() / "copias" / format.file;
    fs::copy_file(fs::path(UTILBD_LOCAL_FIXTURES) / format.file, backup);
    const std::string from = " FROM DISK = '" + backup.string() + "'";
    const std::string name = format.database;
    const std::string moves = " WITH MOVE '" + name + "_Data' TO '" +
                              fixture.DataFile("Copia.mdf").string() + "', MOVE '" + name +
                              "_Log' TO '" + fixture.DataFile("Copia.LDF").string() + "'";

    const auto header = fixture.Run("RESTORE HEADERONLY" + from).rows;
    ASSERT_EQ(header.rows.size(), format.sets.size()) << format.file;
    for (std::size_t row = 0; row < format.sets.size(); ++row) {
      const StoredSet& set = format.sets[row];
      const std::string position = std::to_string(row + 1);
      EXPECT_EQ(Column(header, row, "DatabaseName"), name) << format.file;
      EXPECT_EQ(Column(header, row, "Position"), position) << format.file;
      EXPECT_EQ(Column(header, row, "BackupType"), set.type) << format.file << " " << position;
      EXPECT_EQ(Column(header, row, "SoftwareVersionMajor"), set.major) << format.file;
      EXPECT_EQ(Column(header, row, "HasBackupChecksums"), set.checksums) << format.file;
      const std::string checksum = std::string(set.checksums) == "1" ? ", CHECKSUM" : "";
      EXPECT_EQ(fixture.MessageNumbersOf("RESTORE VERIFYONLY" + from + moves +
                                         ", FILE = " + position + checksum),
                std::vector<int>{})
          << format.file << " " << position;
      const auto list = fixture.Run("RESTORE FILELISTONLY" + from + " WITH FILE = " + position);
      ASSERT_EQ(list.rows.rows.size(), 2u) << format.file;
      EXPECT_EQ(list.rows.rows[0][0], name + "_Data") << format.file;
    }
    fixture.Run("RESTORE DATABASE Copia" + from + moves);
    EXPECT_EQ(fixture.Payload("Copia"), format.firstPayload) << format.file;
  }
}

}  // namespace
