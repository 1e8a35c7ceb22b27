// SPDX-License-Identifier: MIT
// The backup-and-verify sequence on fakes of its ports: what reaches the server, what the folder
// holds afterwards, and what the log says, on every way a run can end.
#include "unattended/unattended_backup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "catalogue/server_facts.h"
#include "fake_backup_folder.h"
#include "fake_connection.h"
#include "fake_settings.h"
#include "fake_system.h"

namespace {

using fakes::FakeBackupFolder;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

// BackupWorld registers this path as an existing folder; a test that clears or replaces the set
// makes it a missing one.
const std::string kFolder = "/copias";

// Paths are joined by the fake's own helper, so the keys that the tests put into folder.files or
// look up there have the same form throughout.
std::string In(const std::string& name) {
  return FakeBackupFolder::In(kFolder, name);
}

// The stamp is the fake system's time, 2026-12-21 02:30:00, written as 2026-12-21_023000; changing
// one requires changing the other. This constant and the next two must stay below kFolder, because
// globals of one source file are initialised in order of definition and these read the earlier
// ones.
const std::string kFinal = In("VENDAS_2026-12-21_023000.bak");
// The backup bears this name while it is written and verified, and gets kFinal only after both
// have succeeded.
const std::string kPartial = kFinal + ".parcial";
// There is one record per database and folder. A run opens with an "início" line, adds
// "verificado" and "apagado" lines for files, and closes with "fim"; a missing "fim" is how the
// next run learns that one was killed.
const std::string kRecord = In("VENDAS.utilbd-backup");

// The path a BACKUP statement writes to.
std::string TargetOf(const std::string& statement) {
  // The searched text is 11 characters long, so the sum points at the first character of the path.
  // The statement must contain that text, and the path ends at the next single quote, so it may
  // not contain a quote itself.
  const std::size_t from = statement.find("TO DISK = '") + 11;
  return statement.substr(from, statement.find('\'', from) - from);
}

// The ports of one run, the server writing the file it is told to.
struct BackupWorld {
  // The defaults describe a run that succeeds: a fixed time, an existing folder and a server of
  // version 8.00. Tests change single members before calling Backup.
  BackupWorld() {
    system.now = {2026, 12, 21, 2, 30, 0};
    folder.folders.insert(kFolder);
    AnswerVersion("8.00.2039");
    // The handler captures this, so a copied world would go on writing into the folder of the
    // original; create a new one for each case instead.
    connection.onStatement = [this](const std::string& statement) {
      if (statement.starts_with("BACKUP DATABASE")) {
        // The content is 18 bytes long, which is where the 18 in the expected record and log lines
        // comes from.
        folder.files[TargetOf(statement)] = "backup de 12 bytes";
      }
    };
  }

  // A later call replaces both answers, so a test can switch versions after construction. It also
  // restores the master file answer, which matters to a test that removes it.
  void AnswerVersion(const std::string& version) {
    connection.results[std::string(catalogue::kServerVersionQuery)] =
        fakes::FakeConnection::VersionRow(version);
    connection.results[std::string(catalogue::kMasterFileQuery)] =
        fakes::FakeConnection::Column("PHYSICAL_NAME", {"C:\\Dados\\master.mdf"});
  }

  // The ports refer to this object's members, so successive calls share the folder, the record,
  // the time and the log. Tests of a second run depend on that. An empty keep passes no number of
  // backups to retain.
  bool Backup(std::optional<int> keep = std::nullopt, const std::string& name = "VENDAS") {
    const unattended::BackupPorts ports{connection, system, settings, folder, clock, log};
    return unattended::RunUnattendedBackup({name, folderName, keep}, ports, out, err);
  }

  // These are the executed statements in order, BACKUP and RESTORE; the reads of the server's
  // version do not appear among them.
  std::vector<std::string> Statements() const {
    std::vector<std::string> statements;
    for (const auto& call : connection.executes) statements.push_back(call.statement);
    return statements;
  }

  // Three older backups of VENDAS, verified by earlier runs, and files that are not its backups.
  void HoldOlderFiles() {
    for (const char* name : {"VENDAS_2026-12-18_023000.bak", "VENDAS_2026-12-19_023000.bak",
                             "VENDAS_2026-12-20_023000.bak", "ESTOQUE_2026-12-01_023000.bak",
                             "VENDAS.bak", "Old_05_03_2004_14_07_09_VENDAS.bak"}) {
      folder.files[In(name)] = "antigo";
    }
    for (const char* name : {"VENDAS_2026-12-18_023000.bak", "VENDAS_2026-12-19_023000.bak",
                             "VENDAS_2026-12-20_023000.bak"}) {
      // The 6 is the length of "antigo". A verified line counts only while the file still has its
      // content, so changing that text means changing this number too.
      folder.files[kRecord] += std::string("verificado ") + name + " 6\n";
    }
  }

  // The folder's files but the record.
  std::map<std::string, std::string> FilesButTheRecord() const {
    // Even a failing run may write to the record, so before-and-after comparisons work on a copy
    // without it.
    auto kept = folder.files;
    kept.erase(kRecord);
    return kept;
  }

  std::string folderName = kFolder;
  fakes::FakeConnection connection;
  fakes::FakeSystem system;
  fakes::FakeSettings settings;
  // The folder is built on the system, so system must stay declared above it: members are
  // initialised in order of declaration.
  FakeBackupFolder folder{system};
  fakes::FakeClock clock;
  fakes::FakeRunLog log;
  std::ostringstream out;
  std::ostringstream err;
};

// GoogleTest creates a new fixture object for each test, so each one starts from an untouched
// BackupWorld. Tests that loop over cases create their own worlds for the same reason.
class UnattendedBackupTest : public testing::Test, public BackupWorld {};

TEST_F(UnattendedBackupTest, WritesUnderATemporaryNameVerifiesRenamesAndLogs) {
  // The messages are keyed by the exact statement, so the progress lines reach the output only if
  // the statement is sent in precisely this form.
  connection
      .messages["BACKUP DATABASE [VENDAS] TO DISK = '" + kPartial + "' WITH INIT, STATS = 10"] = {
      "10 percent processed.", "100 percent processed."};
  ASSERT_TRUE(Backup()) << err.str();

  EXPECT_THAT(Statements(), ElementsAre("BACKUP DATABASE [VENDAS] TO DISK = '" + kPartial +
                                            "' WITH INIT, STATS = 10",
                                        "RESTORE VERIFYONLY FROM DISK = '" + kPartial + "'"));
  EXPECT_EQ(connection.connectionString.find("Data Source=CAIXA01;") != std::string::npos, true);
  // The temporary name is gone from the listing because the file was renamed, not copied.
  EXPECT_THAT(folder.FileNames(kFolder),
              ElementsAre("VENDAS.utilbd-backup", "VENDAS_2026-12-21_023000.bak"));
  // The "início" line carries the full path, while "verificado" carries the bare file name and its
  // size. The closing "fim" keeps the next run from reporting this one as unfinished.
  EXPECT_EQ(folder.files.at(kRecord), "início 2026-12-21 02:30:00 " + kFinal +
                                          "\nverificado VENDAS_2026-12-21_023000.bak 18\nfim\n");
  EXPECT_THAT(out.str(), HasSubstr("10 percent processed.\n100 percent processed.\n"));
  // The fields are start time, database, file, size, duration, server and result. A failing run
  // uses the same layout with FALHOU and the reason in the last field.
  EXPECT_THAT(log.lines, ElementsAre("2026-12-21 02:30:00 | VENDAS | " + kFinal +
                                     " | 18 bytes | 1,2 s | CAIXA01 | OK"));
  EXPECT_EQ(err.str(), "");
}

TEST_F(UnattendedBackupTest, ChecksumOnlyWhereTheServerHasIt) {
  // Version 9 gets CHECKSUM in both statements, whereas the default 8.00.2039 in the test above
  // gets it in neither.
  AnswerVersion("9.00.1399.06");
  ASSERT_TRUE(Backup()) << err.str();
  EXPECT_THAT(Statements(),
              ElementsAre("BACKUP DATABASE [VENDAS] TO DISK = '" + kPartial +
                              "' WITH INIT, CHECKSUM, STATS = 10",
                          "RESTORE VERIFYONLY FROM DISK = '" + kPartial + "' WITH CHECKSUM"));
}

// BACKUP needs no sight of master's files: a login without it still backs up, on every version.
TEST_F(UnattendedBackupTest, AServerThatDoesNotTellItsDataFolderIsStillBackedUp) {
  for (const char* version : {"8.00.2039", "9.00.1399.06", "10.50.1600.1", "15.0.2000.5"}) {
    BackupWorld t;
    t.AnswerVersion(version);
    // This must follow AnswerVersion, which would put the answer back.
    t.connection.results.erase(std::string(catalogue::kMasterFileQuery));
    EXPECT_TRUE(t.Backup()) << version << ": " << t.err.str();
    // The two statements are the backup and its verification, so neither step may be skipped when
    // the data folder is unknown.
    EXPECT_THAT(t.Statements(), testing::SizeIs(2)) << version;
  }
}

// A root keeps its own separator, and the files in it get no second one.
TEST_F(UnattendedBackupTest, FilesInARootFolderAreNamedWithOneSeparator) {
#ifdef _WIN32
  const std::string root = "C:\\";
#else
  const std::string root = "/";
#endif
  folderName = root;
  // The assignment replaces the whole set, so /copias no longer exists here and the run can only
  // work in the root.
  folder.folders = {root};
  folder.files[root + "VENDAS_2026-12-20_023000.bak"] = "antigo";
  folder.files[root + "VENDAS.utilbd-backup"] = "verificado VENDAS_2026-12-20_023000.bak 6\n";
  // With one backup to keep, the new one takes the only place and the older file goes, which shows
  // the path used for deletion as well as the one used for writing.
  ASSERT_TRUE(Backup(1)) << err.str();
  EXPECT_THAT(Statements(), ElementsAre("BACKUP DATABASE [VENDAS] TO DISK = '" + root +
                                            "VENDAS_2026-12-21_023000.bak.parcial' WITH INIT, "
                                            "STATS = 10",
                                        testing::_));
  EXPECT_THAT(folder.removed, ElementsAre(root + "VENDAS_2026-12-20_023000.bak"));
  EXPECT_THAT(log.lines.at(0), HasSubstr(" | " + root + "VENDAS_2026-12-21_023000.bak | "));
}

TEST_F(UnattendedBackupTest, KeepsTheNewestNOfTheDatabaseAndNothingElseIsTouched) {
  HoldOlderFiles();
  ASSERT_TRUE(Backup(2)) << err.str();
  // Four backups count: the 18th, 19th and 20th and the new one of the 21st. Keeping two leaves
  // the 20th and 21st, and the others go oldest first.
  EXPECT_THAT(folder.removed,
              ElementsAre(In("VENDAS_2026-12-18_023000.bak"), In("VENDAS_2026-12-19_023000.bak")));
  EXPECT_THAT(folder.FileNames(kFolder),
              ElementsAre("ESTOQUE_2026-12-01_023000.bak", "Old_05_03_2004_14_07_09_VENDAS.bak",
                          "VENDAS.bak", "VENDAS.utilbd-backup", "VENDAS_2026-12-20_023000.bak",
                          "VENDAS_2026-12-21_023000.bak"));
  // Deletions are recorded before the closing "fim", so they belong to the run that made them.
  EXPECT_THAT(folder.files.at(kRecord), testing::EndsWith("apagado VENDAS_2026-12-18_023000.bak\n"
                                                          "apagado VENDAS_2026-12-19_023000.bak\n"
                                                          "fim\n"));
  EXPECT_THAT(out.str(), HasSubstr("Backup antigo apagado: " + In("VENDAS_2026-12-18_023000.bak")));
}

// Only the database's own backups that a run verified, whole, stamped no later than now, count
// and go: a clock once set ahead, a planted name or a file emptied since is left alone, and a
// file from the future is named in the log.
TEST_F(UnattendedBackupTest, OnlyVerifiedBackupsStampedUpToNowCount) {
  HoldOlderFiles();
  // The text is 9 bytes long, matching its "verificado" line below, so only the stamp can be what
  // excludes this file.
  folder.files[In("VENDAS_2031-01-01_000000.bak")] = "do futuro";
  folder.files[In("VENDAS_2026-12-17_023000.bak")] = "";  // never verified
  folder.files[In("VENDAS_2026-12-16_023000.bak")] = "";  // verified, emptied since
  folder.files[kRecord] +=
      "verificado VENDAS_2031-01-01_000000.bak 9\n"
      "verificado VENDAS_2026-12-16_023000.bak 6\n";
  ASSERT_TRUE(Backup(2)) << err.str();
  // The result is the same as without the extra files. Had the 2031 file counted, it would have
  // filled one of the two places and the backup of the 20th would have been deleted too.
  EXPECT_THAT(folder.removed,
              ElementsAre(In("VENDAS_2026-12-18_023000.bak"), In("VENDAS_2026-12-19_023000.bak")));
  for (const char* kept : {"VENDAS_2031-01-01_000000.bak", "VENDAS_2026-12-17_023000.bak",
                           "VENDAS_2026-12-16_023000.bak", "VENDAS_2026-12-20_023000.bak"}) {
    EXPECT_TRUE(folder.Exists(In(kept))) << kept;
  }
  // The warning has a line of its own, written before the line of the run.
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0],
            "2026-12-21 02:30:00 | VENDAS | " + In("VENDAS_2031-01-01_000000.bak") +
                " | - | - | - | AVISO: a data no nome é posterior à hora atual; não é "
                "contado nem apagado");
  EXPECT_THAT(log.lines[1], testing::EndsWith(" | OK"));
}

// A clock that once ran ahead left a later stamp: the backup just made still stays.
TEST_F(UnattendedBackupTest, TheBackupJustMadeIsNeverRotatedAway) {
  folder.files[In("VENDAS_2031-01-01_000000.bak")] = "do futuro";
  folder.files[kRecord] = "verificado VENDAS_2031-01-01_000000.bak 9\n";
  // Keeping one is the critical case: if the 2031 file counted as the newest, it would take the
  // only place and the new backup would be deleted.
  ASSERT_TRUE(Backup(1)) << err.str();
  EXPECT_THAT(folder.removed, IsEmpty());
  EXPECT_TRUE(folder.Exists(kFinal));
}

// A run killed midway (a power cut) is told by the next one, with its start, before that one's
// own line; the temporary files of the database's runs go, and a torn last line stays no line.
TEST_F(UnattendedBackupTest, ARunThatNeverEndedIsLoggedAndItsTemporaryFilesRemoved) {
  HoldOlderFiles();
  const std::string killed = In("VENDAS_2026-12-20_233000.bak");
  folder.files[killed + ".parcial"] = "metade";
  // A temporary file with a numbered name from an earlier day must be recognised too, while the
  // one of ESTOQUE below belongs to another database and has to stay.
  folder.files[In("VENDAS_2026-12-19_233000_2.bak.parcial")] = "metade";
  folder.files[In("ESTOQUE_2026-12-20_233000.bak.parcial")] = "de outra base";
  // The record now ends without "fim" and in the middle of a line with no line break, as a write
  // cut short would leave it.
  folder.files[kRecord] += "início 2026-12-20 23:30:00 " + killed + "\nverificado VEN";
  ASSERT_TRUE(Backup(1)) << err.str();
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0],
            "2026-12-20 23:30:00 | VENDAS | " + killed + " | - | - | - | não terminou");
  EXPECT_THAT(log.lines[1], StartsWith("2026-12-21 02:30:00 | VENDAS | " + kFinal));
  EXPECT_FALSE(folder.Exists(killed + ".parcial"));
  EXPECT_FALSE(folder.Exists(In("VENDAS_2026-12-19_233000_2.bak.parcial")));
  EXPECT_TRUE(folder.Exists(In("ESTOQUE_2026-12-20_233000.bak.parcial")));
  EXPECT_THAT(out.str(), HasSubstr("Arquivo temporário de uma execução que não terminou apagado: " +
                                   killed + ".parcial"));
  // The torn line was closed; the killed run is ended in the record, so it is told once.
  EXPECT_THAT(folder.files.at(kRecord), HasSubstr("verificado VEN\nfim\ninício 2026-12-21 "));
  // The log is emptied so that the last expectation sees only the second run; a repeated report of
  // the killed run would show up as an extra line.
  log.lines.clear();
  // One second later the next run gets a stamp of its own, 023001, and needs no numbered name.
  system.now.second = 1;
  ASSERT_TRUE(Backup(1)) << err.str();
  EXPECT_THAT(log.lines, ElementsAre(testing::EndsWith(" | OK")));
}

// A second run in the same second gets a name of its own, which its rotation counts as newer.
TEST_F(UnattendedBackupTest, RunsInTheSameSecondGetNamesOfTheirOwn) {
  ASSERT_TRUE(Backup(1)) << err.str();
  // The stamp is the same, so kFinal is already taken and this run's file gets "_2". With one
  // backup to keep, kFinal must be the file that goes, so the number has to count in the ordering
  // when stamps are equal.
  ASSERT_TRUE(Backup(1)) << err.str();
  EXPECT_THAT(folder.FileNames(kFolder),
              ElementsAre("VENDAS.utilbd-backup", "VENDAS_2026-12-21_023000_2.bak"));
  EXPECT_THAT(folder.removed, ElementsAre(kFinal));
}

// Another run of the database in the folder holds its record: this one waits, a bounded time,
// then fails without touching the server or the folder, and says why.
TEST_F(UnattendedBackupTest, ARunThatCannotHoldTheRecordWaitsThenFails) {
  HoldOlderFiles();
  folder.heldElsewhere.insert(kRecord);
  const auto before = folder.files;
  EXPECT_FALSE(Backup(1));
  // The values are milliseconds: first an attempt that does not wait, then one of 3,600,000, the
  // 60 minutes named in the messages.
  EXPECT_THAT(folder.waits, ElementsAre(0, 60 * 60 * 1000));
  // The comparison includes the record, because a run that does not hold it may not write to it
  // either.
  EXPECT_EQ(folder.files, before);
  EXPECT_THAT(Statements(), IsEmpty());
  EXPECT_THAT(out.str(), HasSubstr("Outra execução do backup da base VENDAS nesta pasta está em "
                                   "andamento; esperando que termine (até 60 minutos)..."));
  const std::string reason =
      "Outra execução do backup da base VENDAS nesta pasta não terminou em 60 minutos; este "
      "backup não foi feito.";
  EXPECT_THAT(err.str(), HasSubstr(reason));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_THAT(log.lines[0], testing::EndsWith("FALHOU: " + reason));
}

// Every failure removes what it wrote under the temporary name and nothing that was there.
TEST_F(UnattendedBackupTest, AFailedRunRemovesOnlyItsOwnFileAndLogsWhy) {
  // Each case puts one obstacle in the way of an otherwise good run. statementsRun tells whether
  // the run got as far as sending anything to the server, and reason need only be the beginning of
  // what is reported.
  struct Case {
    const char* what;
    std::function<void(BackupWorld&)> arrange;
    const char* reason;
    bool statementsRun;
  };
  const Case cases[] = {
      {"backup refused",
       [](BackupWorld& t) {
         // The server's text has a line break where the expected reason has a space: breaks are
         // flattened so that a failure stays on one line of the log.
         t.connection.errors["BACKUP DATABASE [VENDAS] TO DISK = '" + kPartial +
                             "' WITH INIT, STATS = 10"] =
             "Msg 3013, Level 16, State 1, Line 1\nBACKUP DATABASE is terminating abnormally.";
       },
       "O backup falhou: Msg 3013, Level 16, State 1, Line 1 BACKUP DATABASE is terminating "
       "abnormally.",
       true},
      {"verification refused",
       [](BackupWorld& t) {
         // Here the BACKUP itself succeeds, so the file exists under its temporary name and the
         // run has to remove it.
         t.connection.errors["RESTORE VERIFYONLY FROM DISK = '" + kPartial + "'"] =
             "Msg 3013: VERIFY DATABASE is terminating abnormally.";
       },
       "O backup não passou na verificação: Msg 3013: VERIFY DATABASE is terminating abnormally.",
       true},
      {"rename refused", [](BackupWorld& t) { t.system.renameFails = true; },
       "O backup verificado não pôde receber o seu nome: cannot rename", true},
      {"server unreachable",
       [](BackupWorld& t) { t.connection.openError = "SQL Server does not exist"; },
       "SQL Server does not exist", false},
      {"folder missing", [](BackupWorld& t) { t.folder.folders.clear(); },
       "A pasta /copias não existe.", false},
  };
  for (const Case& c : cases) {
    BackupWorld t;
    t.HoldOlderFiles();
    c.arrange(t);
    // The snapshot is taken after arrange, so it reflects the obstacle too. The missing-folder
    // case clears only the set of folders and leaves the file map intact, so the comparison still
    // holds there.
    const auto before = t.FilesButTheRecord();
    EXPECT_FALSE(t.Backup(1)) << c.what;
    EXPECT_EQ(t.FilesButTheRecord(), before) << c.what;  // the older files, and nothing new
    EXPECT_EQ(t.Statements().empty(), !c.statementsRun) << c.what;
    ASSERT_EQ(t.log.lines.size(), 1u) << c.what;
    // Even a run that never reached the server leaves exactly one line, with its start time and
    // database.
    EXPECT_THAT(t.log.lines[0], StartsWith("2026-12-21 02:30:00 | VENDAS | ")) << c.what;
    EXPECT_THAT(t.log.lines[0], HasSubstr(std::string("| FALHOU: ") + c.reason)) << c.what;
    EXPECT_THAT(t.err.str(), StartsWith(std::string("utilbd-backup: ") + c.reason)) << c.what;
  }
}

TEST_F(UnattendedBackupTest, ATemporaryFileThatCannotBeRemovedIsNamed) {
  connection.errors["RESTORE VERIFYONLY FROM DISK = '" + kPartial + "'"] = "damaged";
  // With the verification failing as well, the run has two things to report: why it failed, and
  // which file it had to leave behind.
  folder.undeletable.insert(kPartial);
  EXPECT_FALSE(Backup());
  EXPECT_THAT(log.lines.at(0), HasSubstr("O arquivo temporário não pôde ser apagado: "
                                         "Permission denied: " +
                                         kPartial));
}

TEST_F(UnattendedBackupTest, ABackupKeptWhenOldFilesCannotBeRemovedStillFails) {
  HoldOlderFiles();
  // Keeping one means that the 18th, 19th and 20th should all go, and the first of them refuses.
  folder.undeletable.insert(In("VENDAS_2026-12-18_023000.bak"));
  EXPECT_FALSE(Backup(1));
  EXPECT_TRUE(folder.Exists(kFinal));
  // The size is still logged because the new backup exists and was verified; only the rotation
  // failed. The run nevertheless returns false, so its caller notices that old files are piling
  // up.
  EXPECT_THAT(log.lines.at(0), HasSubstr(" | 18 bytes | "));
  EXPECT_THAT(log.lines.at(0),
              HasSubstr("FALHOU: O backup foi gravado e verificado, mas os antigos não puderam"));
}

TEST_F(UnattendedBackupTest, ValuesThatFailTheGateReachNoServer) {
  // The names cover a blank, a semicolon, a leading digit, a closing bracket, which would end the
  // bracketed name in the statement, and an empty name. They are refused before a connection is
  // opened, not just before the BACKUP.
  for (const std::string name : {"VEN DAS", "x;DROP", "1VENDAS", "VEN]DAS", ""}) {
    BackupWorld t;
    EXPECT_FALSE(t.Backup(std::nullopt, name)) << name;
    EXPECT_FALSE(t.connection.connected) << name;
    EXPECT_THAT(t.err.str(), HasSubstr("O nome da base de dados")) << name;
  }
}

TEST_F(UnattendedBackupTest, ALogThatCannotBeWrittenFailsTheRunButKeepsTheBackup) {
  log.fails = true;
  // The backup succeeded, but a run that left no log line counts as failed; the error output is
  // then the place that tells why.
  EXPECT_FALSE(Backup());
  EXPECT_TRUE(folder.Exists(kFinal));
  EXPECT_THAT(err.str(), HasSubstr("utilbd-backup.log não pôde ser gravado: disco cheio"));
}

}  // namespace

TEST_F(UnattendedBackupTest, ConnectsWithTheProgramsSqlLoginAndStopsWithoutItsPassword) {
  settings.connectionLogin = "backup_noturno";
  // The semicolon is deliberate: it separates the parts of a connection string, so the password
  // must arrive in quotes or it would be cut after "Noite".
  settings.connectionPassword = "Noite;2026";
  ASSERT_TRUE(Backup()) << err.str();
  EXPECT_THAT(connection.connectionString, HasSubstr("User ID=\"backup_noturno\";"));
  EXPECT_THAT(connection.connectionString, HasSubstr("Password=\"Noite;2026\""));
  EXPECT_THAT(connection.connectionString, Not(HasSubstr("Integrated Security")));

  // Only the password is removed and the login stays, so the run must stop and not fall back to
  // the trusted connection.
  settings.connectionPassword.reset();
  // The first run left its BACKUP and RESTORE here; without clearing them the final check for no
  // statements would fail.
  connection.executes.clear();
  EXPECT_FALSE(Backup());
  EXPECT_THAT(err.str(), HasSubstr("utilbd-config set connection-password"));
  EXPECT_THAT(Statements(), IsEmpty());
}
