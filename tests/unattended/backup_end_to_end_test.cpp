// SPDX-License-Identifier: MIT
// utilbd-backup's sequence against the stand-in on real files: in this process, and as the
// program killed in the middle of its backup.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#endif

#include "backup_test_files.h"
#include "common/text.h"
#include "fake_backup_folder.h"
#include "fake_settings.h"
#include "platform/local/engine/local_server.h"
#include "platform/local/local_connection.h"
#include "platform/local/storage/database_payload.h"
#include "platform/os/os_system.h"
#include "platform/os/utf8_path.h"
#include "platform/unattended/log_output.h"
#include "platform/unattended/os_backup_folder.h"
#include "platform/unattended/run_log_file.h"
#include "process_run.h"
#include "temporary_instance.h"
#include "unattended/backup_file_name.h"
#include "unattended/unattended_backup.h"

namespace {

using test::kOtherFiles;
using test::Lines;
using test::Read;
using test::WaitUntilStopped;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::SizeIs;

// Test paths hold accents and an apostrophe, and the program prints and logs them as UTF-8. Paths
// therefore pass through here before being compared or put into a statement, as path.string() on
// Windows would give the system's code page.
std::string U8(const std::filesystem::path& path) {
  return platform::os::Utf8String(path);
}

// Damages the file a BACKUP has just written, before anything else reads it.
class DamagingConnection final : public platform::Connection {
 public:
  // Only a reference is kept, so the wrapped connection has to outlive this one.
  explicit DamagingConnection(platform::Connection& inner) : inner_(inner) {}

  void Open(const std::string& text) override { inner_.Open(text); }
  bool IsConnected() const override { return inner_.IsConnected(); }
  platform::RowSet Fetch(const std::string& statement,
                         const platform::Parameters& parameters) override {
    return inner_.Fetch(statement, parameters);
  }
  void Execute(const std::string& statement, const platform::Parameters& parameters) override {
    inner_.Execute(statement, parameters);
  }
  void ExecuteWithMessages(const std::string& statement,
                           const platform::MessageSink& onMessage) override {
    // The real statement goes first, so the file is already written when it is damaged. The caller
    // gets control back only afterwards, which puts the damage ahead of its RESTORE VERIFYONLY. If
    // the inner call throws, nothing is touched.
    inner_.ExecuteWithMessages(statement, onMessage);
    if (!statement.starts_with("BACKUP")) return;
    std::string path;
    // Reads the first quoted literal, which has to be the file's path, and undoes the doubling of
    // quotes. At a quote, the index moves on one: a second quote is kept as a single character,
    // anything else ends the path. So 'd''Ana/x.bak' followed by a space gives d'Ana/x.bak. A
    // closing quote at the very end also stops the loop, since a std::string yields a NUL at its
    // size.
    for (std::size_t i = statement.find('\'') + 1; i < statement.size(); ++i) {
      if (statement[i] == '\'' && statement[++i] != '\'') break;
      path += statement[i];
    }
    test::DamageMidFile(platform::os::Utf8Path(path));
  }

 private:
  platform::Connection& inner_;
};

// This computer's services, at a time of day the test sets.
class StoppedClockSystem final : public platform::System {
 public:
  std::string ComputerName() override { return os_.ComputerName(); }
  std::string ProgramFilesDir() override { return os_.ProgramFilesDir(); }
  std::string ExecutablePath() override { return os_.ExecutablePath(); }
  // The time stands still for a whole run, so the file's name and the log line can be foretold to
  // the second.
  platform::LocalDateTime Now() override { return now; }
  bool FileExists(const std::string& path) override { return os_.FileExists(path); }
  void RenameNoReplace(const std::string& from, const std::string& to) override {
    os_.RenameNoReplace(from, to);
  }
  int ScriptCodePage() override { return os_.ScriptCodePage(); }
  bool CanCreateFilesIn(const std::string& folder) override { return os_.CanCreateFilesIn(folder); }
  std::string UserScriptFolder() override { return os_.UserScriptFolder(); }
  void WriteScript(const std::string& path, const std::string& text) override {
    os_.WriteScript(path, text);
  }
  void LaunchScript(const std::string& path, const platform::Environment& environment,
                    const std::string& workingFolder) override {
    os_.LaunchScript(path, environment, workingFolder);
  }
  bool OffersClient(const std::string& command) override { return os_.OffersClient(command); }

  platform::LocalDateTime now;

 private:
  platform::os::OsSystem os_{""};
};

// Runs the backup in this process with a real connection, folder and log file under a temporary
// folder, while the settings and the waiting clock are fakes. The constructor prepares the
// instance and the destination. A test then calls Backup once per simulated day and looks at what
// is left through Backups, out_, err_ and log_.
class BackupEndToEndTest : public testing::Test {
 protected:
  // Vendas holds a few megabytes, so its backup takes several chunks.
  BackupEndToEndTest() {
    std::filesystem::create_directories(copias_);
    // Nothing calls this object again. It is constructed for the instance's sake, before the
    // payload goes into the same folder.
    const platform::local::LocalServer server(instance_);
    // 3 << 20 is 3,145,728 bytes.
    platform::local::WriteDatabasePayload(instance_, "Vendas", std::string(3 << 20, 'v'));
  }

  // Runs one backup of Vendas at 02:30:00 on the given day of December 2026 and returns whether it
  // succeeded. With nullopt for keep, earlier backups stay. A connection passed as through stands
  // in for the fixture's own, which is how a test gets between the program and the server.
  bool Backup(int day, std::optional<int> keep, platform::Connection* through = nullptr) {
    system_.now = {2026, 12, day, 2, 30, 0};
    platform::Connection& connection = through != nullptr ? *through : connection_;
    const unattended::BackupPorts ports{connection, system_, settings_, files_, clock_, log_};
    // Both streams are emptied so that a test sees the last run's text alone. The log is not, and
    // gains lines from run to run.
    out_.str("");
    err_.str("");
    return unattended::RunUnattendedBackup({"Vendas", U8(copias_), keep}, ports, out_, err_);
  }

  void HoldOtherFiles() {
    for (const auto& [name, text] : kOtherFiles) std::ofstream(copias_ / name) << text;
  }

  // Contents are compared, not mere presence, so a file rewritten under its own name would be
  // noticed too.
  void ExpectOtherFilesUntouched() {
    for (const auto& [name, text] : kOtherFiles) EXPECT_EQ(Read(copias_ / name), text) << name;
  }

  // Vendas's backups in the folder, by name.
  std::set<std::string> Backups() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(copias_)) {
      const std::string name = U8(entry.path().filename());
      // The name alone decides here. A folder, a link or an empty file with a fitting name is
      // returned as well, which the look-alike test relies on.
      if (unattended::IsBackupFileOf(name, "Vendas")) names.insert(name);
    }
    return names;
  }

  // For days of two digits: to_string adds no leading zero, so 18 gives
  // Vendas_2026-12-18_023000.bak but 1 would give 2026-12-1. Tests that use day 1 spell the name
  // out.
  static std::string Named(int day) {
    return "Vendas_2026-12-" + std::to_string(day) + "_023000.bak";
  }

  // Declared first because the paths, the connection and the log below are initialised from it.
  // Members are destroyed in reverse order, so the folder also outlasts whatever uses its files.
  test::TemporaryFolder folder_;
  std::filesystem::path instance_ = folder_.Path() / "server";
  // The apostrophe has to be doubled in each statement that names a file here, and the accent has
  // to survive every change of encoding.
  std::filesystem::path copias_ = folder_.Path() / "cópias d'Ana";
  platform::local::LocalConnection connection_{instance_};
  StoppedClockSystem system_;
  fakes::FakeSettings settings_;
  platform::unattended::OsBackupFolder files_;
  fakes::FakeClock clock_;
  platform::unattended::RunLogFile log_{U8(folder_.Path() / "utilbd-backup.log")};
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(BackupEndToEndTest, EachRunWritesAVerifiedBackupAndKeepsTheNewestN) {
  HoldOtherFiles();
  // Entry i is what the folder should hold after run i. The first two runs have nothing to remove;
  // the third, on the 20th, removes the 18th, and the fourth removes the 19th.
  const std::vector<std::set<std::string>> kept = {
      {Named(18)}, {Named(18), Named(19)}, {Named(19), Named(20)}, {Named(20), Named(21)}};
  for (int run = 0; run < 4; ++run) {
    ASSERT_TRUE(Backup(18 + run, 2)) << err_.str();
    EXPECT_EQ(Backups(), kept[static_cast<std::size_t>(run)]) << run;
  }
  EXPECT_THAT(out_.str(), HasSubstr("100 percent"));
  // out_ holds only the run of the 21st, so the one deletion it can tell of is the 19th's.
  EXPECT_THAT(out_.str(), HasSubstr("Backup antigo apagado: " + U8(copias_ / Named(19))));
  ExpectOtherFilesUntouched();
  // Reads the newest backup through a separate statement, independent of the program's own
  // verification. FILELISTONLY returns a row for each file of the database in the set, two here.
  // The path's apostrophe is doubled for the SQL literal.
  const auto files =
      connection_.Fetch("RESTORE FILELISTONLY FROM DISK = '" +
                            common::ReplaceAll(U8(copias_ / Named(21)), "'", "''") + "'",
                        {});
  EXPECT_THAT(files.rows, SizeIs(2));
  const auto lines = log_.Lines();
  // One line for each of the four runs; index 3 is the run of the 21st.
  ASSERT_THAT(lines, SizeIs(4));
  EXPECT_THAT(lines[3], AllOf(testing::StartsWith("2026-12-21 02:30:00 | Vendas | " +
                                                  U8(copias_ / Named(21)) + " | "),
                              EndsWith(" | OK")));
}

TEST_F(BackupEndToEndTest, ADamagedBackupFailsVerificationIsRemovedAndRemovesNothing) {
  // No limit is given in these two runs, so both backups are there when the damaged one is made.
  ASSERT_TRUE(Backup(18, std::nullopt)) << err_.str();
  ASSERT_TRUE(Backup(19, std::nullopt)) << err_.str();
  HoldOtherFiles();
  const auto before = Read(copias_ / Named(18));
  DamagingConnection damaging(connection_);
  // With a limit of 1, a successful run would have removed the 18th and the 19th. Finding both
  // afterwards shows that removal waits for a verification that passes.
  EXPECT_FALSE(Backup(20, 1, &damaging));
  EXPECT_EQ(Backups(), (std::set<std::string>{Named(18), Named(19)}));
  // The new backup must be gone under its temporary name as well, which Backups would not
  // necessarily list.
  EXPECT_FALSE(std::filesystem::exists(copias_ / (Named(20) + ".parcial")));
  EXPECT_EQ(Read(copias_ / Named(18)), before);
  ExpectOtherFilesUntouched();
  EXPECT_THAT(err_.str(), HasSubstr("O backup não passou na verificação: "));
  EXPECT_THAT(log_.Lines().back(), HasSubstr(" | - | "));
}

// A killed process: a crash elsewhere; on Windows an ordinary end with the code it was given.
#ifdef _WIN32
constexpr int kKilledExitCode = 137;
#else
constexpr int kKilledExitCode = -1;
#endif

// The program reaches the stand-in as the settings say: on Windows, where that is not the
// default, for this test alone.
class LocalAdapterSetting {
 public:
#ifdef _WIN32
  // Exists on Windows only. Elsewhere the class is empty and an object of it changes nothing.
  LocalAdapterSetting() {
    Settings().setValue(QStringLiteral("server/adapter"), QStringLiteral("local"));
  }
  // Runs on leaving the test's scope, also after a failed ASSERT, which returns from the test
  // early.
  ~LocalAdapterSetting() {
    Settings().remove(QStringLiteral("server/adapter"));
  }

 private:
  // QSettings can be neither copied nor moved; returning a freshly built one works because C++17
  // constructs it directly for the caller. The temporary ends with the statement that uses it, and
  // its destructor writes out pending changes, so a program started later reads them.
  static QSettings Settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("utilbd"),
                     QStringLiteral("utilbd"));
  }
#endif
};

// The files in the backup folder whose names end so.
int FilesEndingIn(const std::filesystem::path& folder, const std::string& end) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    count += U8(entry.path().filename()).ends_with(end) ? 1 : 0;
  }
  return count;
}

// Killed at several points of its backup, as a power cut would stop it: the next run, at once,
// removes what the killed one left, tells it in the log with its start, and keeps N backups
// that each restore.
TEST_F(BackupEndToEndTest, ARunKilledAnywhereIsToldAndCleanedUpByTheNext) {
  // These two fill the limit of 2 that the programs below are given, so the count checked after
  // each step starts from a full folder.
  ASSERT_TRUE(Backup(18, std::nullopt)) << err_.str();
  ASSERT_TRUE(Backup(19, std::nullopt)) << err_.str();
  // It needs a name: an unnamed temporary would be destroyed at once and take the setting with it
  // before any program starts.
  [[maybe_unused]] const LocalAdapterSetting local;
  const std::filesystem::path data = folder_.Path() / "dados";
  // The programs work on the same instance as connection_, so the backups they write can be
  // verified from here. The data folder keeps their log inside the test's own folder.
  const std::vector<std::pair<std::string, std::string>> environment = {
      {"UTILBD_INSTANCE", U8(instance_)}, {"XDG_DATA_HOME", U8(data)}};
  const std::vector<std::string> arguments = {"Vendas", U8(copias_), "--manter", "2"};
  for (const char* step : {"backup-data", "backup-synced", "backup-visible"}) {
    // A new copy for each step, so the stop is not carried into the following run, which gets the
    // plain environment.
    auto stopped = environment;
    stopped.emplace_back("UTILBD_STOP_AT", step);
    const auto killed = test::RunProcess(UTILBD_STOPPABLE_BACKUP_PATH, arguments, stopped);
    // Has to be a killed process: had it finished or been refused, the checks below would say
    // nothing about cleaning up.
    ASSERT_EQ(killed.exitCode, kKilledExitCode) << step << killed.out << killed.err;
    // Exactly one, because the completed run of the previous step has already removed the one
    // before.
    EXPECT_EQ(FilesEndingIn(copias_, ".parcial"), 1) << step;

    const auto next = test::RunProcess(UTILBD_BACKUP_PATH, arguments, environment);
    ASSERT_EQ(next.exitCode, 0) << step << next.out << next.err;
    EXPECT_THAT(next.out, HasSubstr("Arquivo temporário de uma execução que não terminou apagado"));
    EXPECT_EQ(FilesEndingIn(copias_, ".parcial"), 0) << step;
    const std::set<std::string> kept = Backups();
    // Only the number can be checked, as the names depend on when the programs ran. A wrong count
    // ends the test, since later steps build on this folder.
    ASSERT_EQ(kept.size(), 2u) << step;
    for (const std::string& name : kept) {
      EXPECT_NO_THROW(connection_.Execute("RESTORE VERIFYONLY FROM DISK = '" +
                                              common::ReplaceAll(U8(copias_ / name), "'", "''") +
                                              "'",
                                          {}))
          << step << " " << name;
    }
#ifndef _WIN32
    // In $XDG_DATA_HOME, which Windows ignores.
    const auto lines = Lines(Read(data / "utilbd" / "utilbd-backup.log"));
    // Guards the index size() - 2 below.
    ASSERT_GE(lines.size(), 2u);
    // The log grows over all three steps, so the last two lines belong to this one: first the
    // killed run, told by its successor, then the successor itself.
    EXPECT_THAT(lines[lines.size() - 2], EndsWith(" | - | - | não terminou")) << step;
    EXPECT_THAT(lines.back(), EndsWith(" | OK")) << step;
#endif
  }
}

// Files named like the database's backups: an empty one, one stamped in the future, a folder, and
// a link to a real backup elsewhere standing where that verified backup was. None is counted or
// removed, the future one is named in the log, and N real backups remain, each of which restores.
TEST_F(BackupEndToEndTest, LookAlikesAreNeitherCountedNorRemoved) {
  ASSERT_TRUE(Backup(1, std::nullopt)) << err_.str();
  const std::filesystem::path elsewhere = folder_.Path() / "outra";
  std::filesystem::create_directories(elsewhere);
  // The copy is made before the original is removed, leaving a valid backup elsewhere and the
  // original's name free for the link.
  std::filesystem::copy_file(copias_ / "Vendas_2026-12-01_023000.bak", elsewhere / "real.bak");
  std::filesystem::remove(copias_ / "Vendas_2026-12-01_023000.bak");
  // Opening the stream creates the file, and nothing is written, so it stays at zero bytes.
  std::ofstream(copias_ / "Vendas_2026-12-10_023000.bak");
  std::ofstream(copias_ / "Vendas_2099-01-01_000000.bak") << "do futuro";
  std::filesystem::create_directories(copias_ / "Vendas_2026-12-12_023000.bak");
  // The link is left out because it is planted only outside Windows; it is taken off the list
  // separately below.
  const std::set<std::string> planted = {"Vendas_2026-12-10_023000.bak",
                                         "Vendas_2099-01-01_000000.bak",
                                         "Vendas_2026-12-12_023000.bak"};
#ifndef _WIN32
  // Under the name of the verified backup it copies, with its size.
  std::filesystem::create_symlink(elsewhere / "real.bak", copias_ / "Vendas_2026-12-01_023000.bak");
#endif
  // Read before the runs, to show afterwards that rotation did not reach through the link and
  // change its target.
  const std::string real = Read(elsewhere / "real.bak");
  // Four runs with a limit of 2 give rotation cause to act. If the 2099 file counted as newest, it
  // and the 21st would fill the limit and the 20th would be lost. If the files of the 10th and
  // 12th counted, they would be the oldest and be removed.
  for (int day = 18; day <= 21; ++day) ASSERT_TRUE(Backup(day, 2)) << err_.str();
  std::set<std::string> left = Backups();
  // erase returns how many names it took out, so 1 proves the look-alike is still in the folder,
  // and what is left afterwards are the real backups.
  for (const std::string& name : planted) EXPECT_EQ(left.erase(name), 1u) << name;
#ifndef _WIN32
  EXPECT_EQ(left.erase("Vendas_2026-12-01_023000.bak"), 1u);
#endif
  EXPECT_EQ(left, (std::set<std::string>{Named(20), Named(21)}));
  for (const std::string& name : left) {
    EXPECT_NO_THROW(connection_.Execute("RESTORE VERIFYONLY FROM DISK = '" +
                                            common::ReplaceAll(U8(copias_ / name), "'", "''") + "'",
                                        {}))
        << name;
  }
  EXPECT_EQ(Read(elsewhere / "real.bak"), real);
  EXPECT_EQ(Read(copias_ / "Vendas_2099-01-01_000000.bak"), "do futuro");
  EXPECT_THAT(platform::unattended::LogText(U8(folder_.Path() / "utilbd-backup.log")),
              HasSubstr(U8(copias_ / "Vendas_2099-01-01_000000.bak") +
                        " | - | - | - | AVISO: a data no nome é posterior à hora atual"));
}

}  // namespace

#ifndef _WIN32
namespace {

// Two runs at once on the same database and folder: the second waits for the first, and each
// writes a verified backup of its own, even in the same second.
TEST(BackupEndToEnd, TwoRunsAtOnceTakeTurnsAndWriteFilesOfTheirOwn) {
  test::TemporaryFolder folder;
  const std::filesystem::path copias = folder.Path() / "copias";
  std::filesystem::create_directories(copias);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("UTILBD_INSTANCE"),
                     QString::fromStdString(U8(folder.Path() / "server")));
  environment.insert(QStringLiteral("XDG_DATA_HOME"),
                     QString::fromStdString(U8(folder.Path() / "dados")));
  const QStringList arguments = {QStringLiteral("Vendas"), QString::fromStdString(U8(copias))};
  // QProcess is used directly because both programs have to be alive at once, one of them halted
  // in between.
  QProcess first;
  QProcessEnvironment frozen = environment;
  // The first program halts itself at this step and stays halted until SIGCONT. Only its copy of
  // the environment has this, so the second runs freely.
  frozen.insert(QStringLiteral("UTILBD_FREEZE_AT"), QStringLiteral("backup-visible"));
  first.setProcessEnvironment(frozen);
  first.start(QStringLiteral(UTILBD_STOPPABLE_BACKUP_PATH), arguments);
  // The second may start only once the first is halted in the middle of its backup; otherwise the
  // two might not overlap and there would be nothing to wait for.
  ASSERT_TRUE(WaitUntilStopped(first.processId()));

  QProcess second;
  second.setProcessEnvironment(environment);
  second.start(QStringLiteral(UTILBD_BACKUP_PATH), arguments);
  std::string said;
  // Output can arrive in pieces, so it is gathered until the phrase appears. The words sought end
  // the message, so the whole of it has arrived by then. The loop also ends if 30 seconds pass
  // without output or the program closes.
  while (said.find("esperando que termine") == std::string::npos &&
         second.waitForReadyRead(30000)) {
    said += second.readAllStandardOutput().toStdString();
  }
  EXPECT_THAT(said, HasSubstr("Outra execução do backup da base Vendas nesta pasta está em "
                              "andamento; esperando que termine"));
  // Saying that it waits is not enough: it must still be there while the first is halted.
  EXPECT_EQ(second.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
  ASSERT_TRUE(first.waitForFinished(60000));
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  std::set<std::string> backups;
  for (const auto& entry : std::filesystem::directory_iterator(copias)) {
    const std::string name = U8(entry.path().filename());
    EXPECT_FALSE(name.ends_with(".parcial")) << name;
    if (unattended::IsBackupFileOf(name, "Vendas")) backups.insert(name);
  }
  // Names are unique in the folder, so two entries mean that neither run wrote over the other's
  // file.
  EXPECT_EQ(backups.size(), 2u);
  const auto lines = Lines(Read(folder.Path() / "dados" / "utilbd" / "utilbd-backup.log"));
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) EXPECT_THAT(line, EndsWith(" | OK"));
}

// A log planted as a link is refused, and what it points to stays as it was; a new log is the
// user's alone.
TEST(BackupEndToEnd, TheLogIsNeverWrittenThroughALinkAndIsCreatedPrivate) {
  test::TemporaryFolder folder;
  const std::filesystem::path copias = folder.Path() / "copias";
  // Created beforehand so that the link can stand where the program would put its log.
  const std::filesystem::path logFolder = folder.Path() / "dados" / "utilbd";
  std::filesystem::create_directories(copias);
  std::filesystem::create_directories(logFolder);
  std::ofstream(folder.Path() / "alvo") << "de outra pessoa\n";
  std::filesystem::create_symlink(folder.Path() / "alvo", logFolder / "utilbd-backup.log");
  const std::vector<std::pair<std::string, std::string>> environment = {
      {"UTILBD_INSTANCE", U8(folder.Path() / "server")},
      {"XDG_DATA_HOME", U8(folder.Path() / "dados")}};
  const auto refused = test::RunProcess(UTILBD_BACKUP_PATH, {"Vendas", U8(copias)}, environment);
  // The run fails as a whole when its log can't be written, and doesn't just go on without one.
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.err, HasSubstr("utilbd-backup.log não pôde ser gravado"));
  EXPECT_EQ(Read(folder.Path() / "alvo"), "de outra pessoa\n");

  // Removes the link itself, not the file it points to. The next run finds no log and has to
  // create one.
  std::filesystem::remove(logFolder / "utilbd-backup.log");
  const auto logged = test::RunProcess(UTILBD_BACKUP_PATH, {"Vendas", U8(copias)}, environment);
  EXPECT_EQ(logged.exitCode, 0) << logged.err;
  // The mask leaves the nine permission bits, and the result must be 0600. Under the common umask
  // 022, a file created with default permissions would be 0644 and fail here.
  EXPECT_EQ(std::filesystem::status(logFolder / "utilbd-backup.log").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
#endif

namespace {

// Each line lands whole in the log's own encoding and reads back as it was written: on Windows
// UTF-16 LE behind its mark, which Notepad and TYPE read; elsewhere UTF-8.
TEST(RunLogFileTest, LinesWithAccentsReadBackAsWritten) {
  test::TemporaryFolder folder;
  const std::filesystem::path path = folder.Path() / "utilbd-backup.log";
  platform::unattended::RunLogFile log(U8(path));
  const std::string first = "2026-12-21 23:30:00 | VENDAS | C:\\cópias\\Ação\\x.bak | OK";
  log.Append(first);
  log.Append("    Verificando o backup...");
  EXPECT_THAT(log.Lines(), testing::ElementsAre(first, "    Verificando o backup..."));
#ifdef _WIN32
  const std::u16string wide = QString::fromStdString(first + "\r\n").toStdU16String();
  const std::string bytes = Read(path);
  // Two bytes of mark and two for each UTF-16 unit of the first line, with its CR LF. Checked
  // first so that the substr calls below have enough to read.
  ASSERT_GE(bytes.size(), 2 + wide.size() * 2);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // Comparing raw memory works because Windows machines are little-endian, the same order as the
  // log.
  EXPECT_EQ(bytes.substr(2, wide.size() * 2),
            std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2));
#else
  // The whole file is compared, so a mark at the start or a CR before the line feed would fail.
  EXPECT_EQ(Read(path), first + "\n    Verificando o backup...\n");
#endif
}

#ifdef _WIN32
// A log an earlier version wrote in UTF-8 is set aside whole, and the new one starts marked.
TEST(RunLogFileTest, AnEarlierUtf8LogIsSetAside) {
  test::TemporaryFolder folder;
  const std::filesystem::path path = folder.Path() / "utilbd-backup.log";
  // Binary mode keeps the \r\n as written; text mode on Windows would turn it into \r\r\n and the
  // comparison below would fail.
  std::ofstream(path, std::ios::binary)
      << "2026-12-20 02:30:00 | VENDAS | C:\\c\xC3\xB3pias | OK\r\n";
  platform::unattended::RunLogFile log(U8(path));
  log.Append("nova");
  EXPECT_EQ(Read(folder.Path() / "utilbd-backup-utf8.log"),
            "2026-12-20 02:30:00 | VENDAS | C:\\c\xC3\xB3pias | OK\r\n");
  // The length is given because the text contains NULs, at which a plain C string would end. It is
  // 2 bytes of mark plus 6 units of 2 bytes: n, o, v, a, CR and LF, 14 in all.
  EXPECT_EQ(Read(path), std::string("\xFF\xFEn\0o\0v\0a\0\r\0\n\0", 14));
}
#endif

}  // namespace

namespace {

// A server from 2005 on takes the backup and its verification WITH CHECKSUM.
TEST(BackupEndToEnd, ALaterServerBacksUpAndVerifiesWithChecksums) {
  test::TemporaryFolder folder;
  [[maybe_unused]] const LocalAdapterSetting local;
  const std::filesystem::path copias = folder.Path() / "copias";
  std::filesystem::create_directories(copias);
  // The instance folder is not created beforehand, so the run starts from a fresh instance that
  // reports version 15, well above the 9 of SQL Server 2005.
  const auto run = test::RunProcess(UTILBD_BACKUP_PATH, {"estoque", U8(copias)},
                                    {{"UTILBD_INSTANCE", U8(folder.Path() / "server")},
                                     {"UTILBD_SERVER_VERSION", "15.0.2000.5"},
                                     {"XDG_DATA_HOME", U8(folder.Path() / "dados")}});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("100 percent"));
  EXPECT_THAT(run.out, HasSubstr("Backup concluído e verificado: "));
}

}  // namespace

namespace {

// What the scheduler's runs print goes, line by line and indented, into the log.
TEST(LogOutput, EachLineReachesTheLogAsItEndsIndented) {
  fakes::FakeRunLog log;
  {
    // The inner scope ends the output before the last check, and the log outlives it, as it must
    // to receive the final piece.
    platform::unattended::LogOutput output(log);
    output << "10 percent processed." << std::endl;
    // Checked while the output is still open: a finished line must be in the log at once, not only
    // at the end.
    EXPECT_THAT(log.lines, testing::ElementsAre("    10 percent processed."));
    // Without a line end this text is held back; it is the destructor that passes it on.
    output << "sem fim de linha";
  }
  EXPECT_THAT(log.lines, testing::ElementsAre("    10 percent processed.", "    sem fim de linha"));
}

#ifndef _WIN32
// The answer alone: no data folder, no settings, no scheduler.
TEST(BackupEndToEnd, HelpAndVersionLeaveNothingBehind) {
  for (const char* option : {"--help", "--version"}) {
    test::TemporaryFolder folder;
    // Never created by the test, so if it exists afterwards the program made it. The three
    // variables below lead into it, so data, settings or units written by either option would show
    // up here.
    const std::filesystem::path home = folder.Path() / "ana";
    const auto run = test::RunProcess(UTILBD_BACKUP_PATH, {option},
                                      {{"HOME", U8(home)},
                                       {"XDG_DATA_HOME", U8(home / ".local/share")},
                                       {"XDG_CONFIG_HOME", U8(home / ".config")}});
    ASSERT_EQ(run.exitCode, 0) << option << run.err;
    // The std::string makes this a comparison of text; two const char* would be compared by
    // address.
    EXPECT_THAT(run.out, testing::StartsWith(option == std::string("--help") ? "uso: utilbd-backup "
                                                                             : "utilbd-backup "));
    EXPECT_FALSE(std::filesystem::exists(home)) << option;
  }
}

// Only the scheduling commands need the user's unit folder, and so a home.
TEST(BackupEndToEnd, ABackupRunNeedsNoHome) {
  test::TemporaryFolder folder;
  const std::filesystem::path copias = folder.Path() / "copias";
  std::filesystem::create_directories(copias);
  // The data folder is still given, so the log has a place that does not depend on a home.
  const auto run = test::RunProcess(UTILBD_BACKUP_PATH, {"Vendas", U8(copias)},
                                    {{"HOME", ""},
                                     {"XDG_CONFIG_HOME", ""},
                                     {"UTILBD_INSTANCE", U8(folder.Path() / "server")},
                                     {"XDG_DATA_HOME", U8(folder.Path() / "dados")}});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("Backup concluído e verificado: "));
}

// With --registrar-saida, what the run would print goes to the log instead, indented by four
// spaces, and the run's own summary line follows unindented. Both streams must be empty even
// though the run succeeds.
TEST(BackupEndToEnd, AScheduledRunPrintsNothingAndLogsItsOutputAndItsLine) {
  test::TemporaryFolder folder;
  const std::filesystem::path copias = folder.Path() / "copias";
  std::filesystem::create_directories(copias);
  const auto run = test::RunProcess(UTILBD_BACKUP_PATH, {"Vendas", U8(copias), "--registrar-saida"},
                                    {{"UTILBD_INSTANCE", U8(folder.Path() / "server")},
                                     {"XDG_DATA_HOME", U8(folder.Path() / "dados")}});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  const auto lines = Lines(Read(folder.Path() / "dados" / "utilbd" / "utilbd-backup.log"));
  // At least two lines of output and the summary. It also makes front() and back() valid on the
  // lines read.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_THAT(lines.front(), testing::StartsWith("    Backup da base Vendas em "));
  EXPECT_THAT(lines.back(), EndsWith(" | OK"));
  // The missing indent is what tells the run's line from the output copied above it.
  EXPECT_THAT(lines.back(), testing::Not(testing::StartsWith(" ")));
}
#endif

}  // namespace
