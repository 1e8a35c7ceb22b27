// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "unattended/backup_file_name.h"
#include "unattended/backup_statements.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(BackupFileName, TheNameTheDateAndTheTimeWithTwoDigitsEach) {
  EXPECT_EQ(unattended::BackupFileName("VENDAS", {{2026, 3, 5, 2, 7, 9}}),
            "VENDAS_2026-03-05_020709.bak");
  EXPECT_EQ(unattended::BackupFileName("VENDAS", {{2026, 3, 5, 2, 7, 9}, 2}),
            "VENDAS_2026-03-05_020709_2.bak");
  EXPECT_TRUE(unattended::IsPartialFileOf("VENDAS_2026-03-05_020709_2.bak.parcial", "VENDAS"));
  EXPECT_FALSE(unattended::IsPartialFileOf("VENDAS_2026-03-05_020709.bak.parcial", "VENDA"));
  EXPECT_FALSE(unattended::IsPartialFileOf("VENDAS_2026-03-05_020709.bak", "VENDAS"));
  EXPECT_EQ(unattended::PartialFileName("VENDAS_2026-03-05_020709.bak"),
            "VENDAS_2026-03-05_020709.bak.parcial");
  EXPECT_FALSE(unattended::IsBackupFileOf("VENDAS_2026-03-05_020709.bak.parcial", "VENDAS"));
}

// A folder as people keep it: only VENDAS's own backups are candidates for removal.
const std::vector<std::string> kFolder = {
    "VENDAS_2026-12-18_023000.bak",
    "VENDAS_2026-12-20_023000.bak",
    "VENDAS_2026-12-19_023000.bak",
    "VENDAS_2025-01-01_000000.bak",
    "VENDAS2_2020-01-01_000000.bak",          // another database whose name starts alike
    "VENDAS_X_2020-01-01_000000.bak",         // and another
    "vendas_2020-01-01_000000.bak",           // another letter case: another name
    "ESTOQUE_2020-01-01_000000.bak",          // another database
    "Old_05_03_2004_14_07_09_VENDAS.bak",     // set aside by the program's own backup
    "VENDAS.bak",                             // the program's own backup
    "VENDAS_2020-01-01_000000.bak.parcial",   // a run that never finished
    "VENDAS_2020-01-01_000000.BAK",           // not the extension we write
    "VENDAS_2020-01-01_00000.bak",            // a digit short
    "VENDAS_2020-01-01_0000000.bak",          // a digit too many
    "VENDAS_2020-01-0a_000000.bak",           // not a digit
    "VENDAS_2020_01_01_000000.bak",           // other separators
    "VENDAS_2020-01-01_000000.bak.bak",       // more after the extension
    "copia de VENDAS_2020-01-01_000000.bak",  // more before the name
    "VENDAS_2026-12-19_023000_10.bak",        // the tenth run of that second
    "VENDAS_2026-12-19_023000_9.bak",         // the ninth
    "VENDAS_2020-01-01_000000_1.bak",         // the first has no number
    "VENDAS_2020-01-01_000000_02.bak",        // no leading zero
    "VENDAS_2020-01-01_000000_1000.bak",      // at most 999
    "VENDAS_2020-01-01_000000_.bak",          // no number
};

TEST(BackupRotation, KeepsExactlyTheNewestNOfThatDatabaseAndNamesNothingElse) {
  struct Case {
    int keep;
    std::vector<std::string> removed;
  };
  const Case cases[] = {
      {1,
       {"VENDAS_2025-01-01_000000.bak", "VENDAS_2026-12-18_023000.bak",
        "VENDAS_2026-12-19_023000.bak", "VENDAS_2026-12-19_023000_9.bak",
        "VENDAS_2026-12-19_023000_10.bak"}},
      {3,
       {"VENDAS_2025-01-01_000000.bak", "VENDAS_2026-12-18_023000.bak",
        "VENDAS_2026-12-19_023000.bak"}},
      {6, {}},
      {7, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unattended::BackupsBeyondNewest(kFolder, "VENDAS", c.keep), c.removed) << c.keep;
  }
  EXPECT_THAT(unattended::BackupsBeyondNewest(kFolder, "ESTOQUE", 1), IsEmpty());
  EXPECT_THAT(unattended::BackupsBeyondNewest(kFolder, "vendas", 0),
              ElementsAre("vendas_2020-01-01_000000.bak"));
  EXPECT_THAT(unattended::BackupsBeyondNewest(kFolder, "", 0), IsEmpty());
}

TEST(BackupStamps, OrderAsTheTimesTheyStandFor) {
  EXPECT_TRUE(unattended::IsLater({2027, 1, 1, 0, 0, 0}, {2026, 12, 31, 23, 59, 59}));
  EXPECT_FALSE(unattended::IsLater({2026, 12, 31, 23, 59, 59}, {2026, 12, 31, 23, 59, 59}));
  const auto stamp = unattended::StampOf("VENDAS_2026-12-19_023000_12.bak", "VENDAS");
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp->at.hour, 2);
  EXPECT_EQ(stamp->at.minute, 30);
  EXPECT_EQ(stamp->sequence, 12);
}

TEST(BackupStatements, NameAndPathCannotLeaveTheirQuotes) {
  EXPECT_EQ(unattended::BackupToDiskStatement("a]b", "C:\\cópias d'Ana\\x.bak", true),
            "BACKUP DATABASE [a]]b] TO DISK = 'C:\\cópias d''Ana\\x.bak' WITH INIT, CHECKSUM, "
            "STATS = 10");
  EXPECT_EQ(unattended::BackupToDiskStatement("VENDAS", "/c/x.bak", false),
            "BACKUP DATABASE [VENDAS] TO DISK = '/c/x.bak' WITH INIT, STATS = 10");
  EXPECT_EQ(unattended::VerifyOnlyStatement("/c/d'x.bak", true),
            "RESTORE VERIFYONLY FROM DISK = '/c/d''x.bak' WITH CHECKSUM");
  EXPECT_EQ(unattended::VerifyOnlyStatement("/c/x.bak", false),
            "RESTORE VERIFYONLY FROM DISK = '/c/x.bak'");
  EXPECT_FALSE(unattended::ServerHasChecksum(8));
  EXPECT_TRUE(unattended::ServerHasChecksum(9));
}

}  // namespace
