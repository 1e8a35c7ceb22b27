// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "storage_fixture.h"

namespace {

// Kills a client process at named steps of backup, restore, create and drop, then checks what it
// left on disk. Each row of the crash table pairs a step with a function that prepares the
// instance and returns the statement to kill, and one that checks the result and goes on working
// with it. The storage is reopened and examined both before and after that check. The checks rely
// on this text being the payload the fixture first gives Vendas, so the two must stay equal.
constexpr const char* kFirst = "pedido 1: 3 caixas";

// A client killed at a named step of an operation: what it leaves must be the state before the
// operation or the state after it, whole, and the next client must work on it.
struct Crash {
  // Compared exactly with the names passed to StopPoint. With a misspelt step the client runs to
  // its end, and the test fails on the exit code.
  const char* step;
  std::function<std::string(test::StorageFixture&)> prepare;  // returns the statement killed
  std::function<void(test::StorageFixture&)> check;
};

// GoogleTest finds this by its name and argument type and uses it in failure messages; without it
// the row would be printed as raw bytes.
void PrintTo(const Crash& crash, std::ostream* out) {
  *out << crash.step;
}

// Leaves one finished set holding kFirst. The killed append would write 3 << 20 = 3,145,728 bytes,
// which can't be mistaken for the first set.
std::string AppendSecondSet(test::StorageFixture& fixture) {
  fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
  fixture.SetPayload("Vendas", std::string(3 << 20, 's'));
  return "BACKUP DATABASE Vendas TO VendasDEV";
}

// After a killed append, the first set is whole and the next backup lands where it says.
std::function<void(test::StorageFixture&)> AppendLeft(bool secondVisible) {
  return [secondVisible](test::StorageFixture& fixture) {
    EXPECT_EQ(fixture.PayloadInSet(1), kFirst);
    fixture.SetPayload("Vendas", "terceiro");
    // The number of the next set tells whether the killed one counts: with two sets visible the
    // backup lands on file 3, otherwise it takes place 2.
    const int next = secondVisible ? 3 : 2;
    EXPECT_EQ(fixture.Run("BACKUP DATABASE Vendas TO VendasDEV").messages.at(0).text,
              "Processed 1 pages for database 'Vendas', file 'Vendas_Data' on file " +
                  std::to_string(next) + ".");
    EXPECT_EQ(fixture.PayloadInSet(next), "terceiro");
    if (secondVisible) {
      EXPECT_EQ(fixture.PayloadInSet(2), std::string(3 << 20, 's'));
    }
    fixture.Run(fixture.RestoreInto("Copia"));
    EXPECT_EQ(fixture.Payload("Copia"), kFirst);
  };
}

// Gives each state its own payload: kFirst and "segundo" are in the file, and the large one is
// what the killed INIT was writing.
std::string ReplaceTwoSets(test::StorageFixture& fixture) {
  fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
  fixture.SetPayload("Vendas", "segundo");
  fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
  fixture.SetPayload("Vendas", std::string(3 << 20, 's'));
  return "BACKUP DATABASE Vendas TO VendasDEV WITH INIT";
}

// After a killed INIT, the file shows the two earlier sets or the new one alone, and the next
// INIT replaces whichever it holds.
std::function<void(test::StorageFixture&)> ReplaceLeft(bool replaced) {
  return [replaced](test::StorageFixture& fixture) {
    if (replaced) {
      EXPECT_EQ(fixture.PayloadInSet(1), std::string(3 << 20, 's'));
    } else {
      EXPECT_EQ(fixture.PayloadInSet(1), kFirst);
      EXPECT_EQ(fixture.PayloadInSet(2), "segundo");
    }
    // Asking for set 2 tells the two outcomes apart: it verifies (0) while the old pair is there
    // and gives 3246 when the file holds one set.
    const std::string second =
        "RESTORE VERIFYONLY FROM DISK = '" + fixture.BackupFile().string() + "' WITH FILE = 2";
    EXPECT_EQ(fixture.ErrorNumberOf(second), replaced ? 3246 : 0);
    fixture.SetPayload("Vendas", "terceiro");
    fixture.Run("BACKUP DATABASE Vendas TO VendasDEV WITH INIT");
    EXPECT_EQ(fixture.PayloadInSet(1), "terceiro");
    EXPECT_EQ(fixture.ErrorNumberOf(second), 3246);
  };
}

// Prepares nothing, so the killed backup is the first one to write to the file.
std::string FirstSetOfNewFile(test::StorageFixture&) {
  return "BACKUP DATABASE Vendas TO VendasDEV";
}

void NewFileTakesTheNextBackup(test::StorageFixture& fixture) {
  // The killed backup leaves a file without a complete set, so a restore is refused with 3241, yet
  // the next backup must accept that file and write set 1.
  EXPECT_EQ(fixture.ErrorNumberOf(fixture.RestoreInto("Copia")), 3241);
  EXPECT_EQ(fixture.Run("BACKUP DATABASE Vendas TO VendasDEV").messages.at(0).text,
            "Processed 1 pages for database 'Vendas', file 'Vendas_Data' on file 1.");
  EXPECT_EQ(fixture.PayloadInSet(1), kFirst);
}

// "atual" marks the state before the restore and kFirst the state after it, so one look at the
// payload shows which of them survived.
std::string RestoreOverVendas(test::StorageFixture& fixture) {
  fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
  fixture.SetPayload("Vendas", "atual");
  return fixture.RestoreInto("Vendas");
}

std::function<void(test::StorageFixture&)> VendasHolds(const std::string& payload,
                                                       bool oldLogKept) {
  return [payload, oldLogKept](test::StorageFixture& fixture) {
    EXPECT_EQ(fixture.Payload("Vendas"), payload);
    // The old log file is a second sign of the outcome: it stays while the restore is uncommitted
    // and is gone afterwards.
    EXPECT_EQ(std::filesystem::exists(fixture.DataFile("Vendas_log.LDF")), oldLogKept);
    fixture.SetPayload("Vendas", "depois");
    // Appends "depois" behind the set made in the preparation. The restore that follows still
    // brings back the first set, hence kFirst.
    fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
    fixture.Run(fixture.RestoreInto("Vendas"));
    EXPECT_EQ(fixture.Payload("Vendas"), kFirst);
  };
}

std::string RestoreIntoCopia(test::StorageFixture& fixture) {
  fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
  return fixture.RestoreInto("Copia", "");
}

std::function<void(test::StorageFixture&)> CopiaExists(bool exists) {
  return [exists](test::StorageFixture& fixture) {
    // DROP serves as the probe, giving 0 if Copia existed and 3701 if not. Either way Copia is
    // absent afterwards, so the restore below begins from the same point.
    EXPECT_EQ(fixture.ErrorNumberOf("DROP DATABASE Copia"), exists ? 0 : 3701);
    EXPECT_FALSE(std::filesystem::exists(fixture.DataFile("Copia.mdf")));
    fixture.Run(fixture.RestoreInto("Copia", ""));
    EXPECT_EQ(fixture.Payload("Copia"), kFirst);
  };
}

std::string CreateNova(test::StorageFixture&) {
  return "CREATE DATABASE Nova";
}

std::function<void(test::StorageFixture&)> NovaExists(bool exists) {
  return [exists](test::StorageFixture& fixture) {
    EXPECT_EQ(std::filesystem::exists(fixture.DataFile("Nova.mdf")), exists);
    // An existing Nova gives 1801. When it must not exist, the CREATE has to succeed, which a
    // stray data file would prevent with 5170.
    EXPECT_EQ(fixture.ErrorNumberOf("CREATE DATABASE Nova"), exists ? 1801 : 0);
  };
}

std::string DropEstoque(test::StorageFixture&) {
  return "DROP DATABASE estoque";
}

// By this step the drop counts as done. The name must be free again in the catalogue and on disk,
// or the CREATE would fail.
void EstoqueGone(test::StorageFixture& fixture) {
  EXPECT_FALSE(std::filesystem::exists(fixture.DataFile("estoque.mdf")));
  EXPECT_EQ(fixture.ErrorNumberOf("CREATE DATABASE estoque"), 0);
}

// The expected state turns from old to new at backup-visible, restore-committed and
// create-committed. A step placed before one of these must leave the old state, and one placed
// after it the new.
const Crash kCrashes[] = {
    {"backup-data", AppendSecondSet, AppendLeft(false)},
    {"backup-written", AppendSecondSet, AppendLeft(false)},
    {"backup-synced", AppendSecondSet, AppendLeft(false)},
    {"backup-visible", AppendSecondSet, AppendLeft(true)},
    {"backup-data", FirstSetOfNewFile, NewFileTakesTheNextBackup},
    {"backup-data", ReplaceTwoSets, ReplaceLeft(false)},
    {"backup-synced", ReplaceTwoSets, ReplaceLeft(false)},
    {"backup-visible", ReplaceTwoSets, ReplaceLeft(true)},
    {"restore-staged", RestoreOverVendas, VendasHolds("atual", true)},
    {"restore-committed", RestoreOverVendas, VendasHolds(kFirst, false)},
    {"step-renamed", RestoreOverVendas, VendasHolds(kFirst, false)},
    {"steps-applied", RestoreOverVendas, VendasHolds(kFirst, false)},
    {"stage-listed", RestoreIntoCopia, CopiaExists(false)},
    {"restore-staged", RestoreIntoCopia, CopiaExists(false)},
    {"restore-committed", RestoreIntoCopia, CopiaExists(true)},
    {"stage-listed", CreateNova, NovaExists(false)},
    {"create-staged", CreateNova, NovaExists(false)},
    {"create-committed", CreateNova, NovaExists(true)},
    {"steps-applied", DropEstoque, EstoqueGone},
};

class StorageCrashTest : public ::testing::TestWithParam<Crash> {};

// A killed process: a crash elsewhere; on Windows an ordinary end with the code it was given.
#ifdef _WIN32
constexpr int kKilledExitCode = 137;
#else
// A process ended by SIGKILL has no exit code of its own; this is the value the fixture reports
// for it.
constexpr int kKilledExitCode = -1;
#endif

TEST_P(StorageCrashTest, AKilledClientLeavesTheOldStateOrTheNewOneWhole) {
  test::StorageFixture fixture;
  const std::string statement = GetParam().prepare(fixture);
  const auto killed = fixture.StoppableOsql(statement, {{"UTILBD_STOP_AT", GetParam().step}});
  // Stops here if the client was not killed, since the checks below would then judge a finished
  // operation.
  ASSERT_EQ(killed.exitCode, kKilledExitCode)
      << "not killed at " << GetParam().step << ": " << killed.out;
  // Comes before the row's own check, whose statements change the storage and could hide damage
  // left by the kill.
  fixture.ExpectWholeAfterReopening();
  GetParam().check(fixture);
  fixture.ExpectWholeAfterReopening();
}

// The stop points are the test build's alone: the shipped client named the same steps runs the
// statements to their end.
TEST(ShippedClientStopPoints, TheShippedClientRunsThroughEveryNamedStep) {
  test::StorageFixture fixture;
  const std::string statement = AppendSecondSet(fixture);
  for (const char* step : {"backup-data", "backup-visible"}) {
    const auto run =
        fixture.Osql(statement, {{"UTILBD_STOP_AT", step}, {"UTILBD_FREEZE_AT", step}});
    EXPECT_EQ(run.exitCode, 0) << step << ": " << run.out;
  }
  // The preparation wrote set 1, and each of the two runs above appended one more, so the last is
  // set 3.
  EXPECT_EQ(fixture.PayloadInSet(3), std::string(3 << 20, 's'));
  fixture.ExpectWholeAfterReopening();
}

INSTANTIATE_TEST_SUITE_P(EachStep, StorageCrashTest, ::testing::ValuesIn(kCrashes),
                         [](const ::testing::TestParamInfo<Crash>& row) {
                           // The index keeps names unique where a step occurs more than once:
                           // backup-data becomes 0_backup_data, 4_backup_data and 5_backup_data.
                           // GoogleTest allows no hyphens in test names, so they are replaced.
                           std::string name = std::to_string(row.index) + "_" + row.param.step;
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

}  // namespace
