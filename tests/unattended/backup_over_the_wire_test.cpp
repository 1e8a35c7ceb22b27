// SPDX-License-Identifier: MIT
// utilbd-backup as a user sets it up on Linux for a real server: through utilbd-config, the ODBC
// adapter on FreeTDS (named in the tests' own odbcinst.ini), a SQL login whose password is in the
// Secret Service, and utilbd-server serving a fresh instance: a 2000 default instance named with
// its port, and a 2019 Express named instance found through the browser. The server's backup
// folder is on this machine, where the program lists and rotates its files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "backup_test_files.h"
#include "config_process.h"
#include "platform/local/storage/database_payload.h"
#include "process_run.h"
#include "server_process.h"

namespace {

namespace fs = std::filesystem;
using test::kOtherFiles;
using test::Lines;
using test::Read;
using test::WaitUntilStopped;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::SizeIs;

using Environment = std::vector<std::pair<std::string, std::string>>;

const std::string kLogin = "copias";
// Braced in the connection string, read exactly by FreeTDS and checked by the server.
const std::string kPassword = "S3nha; x=é {y";

struct WireCase {
  const char* label;
  const char* version;
  const char* instanceName;   // "" for the default instance
  const char* verifyOptions;  // what an independent RESTORE VERIFYONLY adds
};

void PrintTo(const WireCase& server, std::ostream* out) {
  *out << server.label;
}

const WireCase kWireCases[] = {
    {"Sql2000DefaultOnItsPort", "8.00.2039", "", ""},
    // A set written WITH CHECKSUM is the only one RESTORE VERIFYONLY ... WITH CHECKSUM takes.
    {"Sql2019ExpressThroughTheBrowser", "15.0.2000.5", "SQLEXPRESS", " WITH CHECKSUM"},
};

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

void Continue(qint64 pid) {
  kill(static_cast<pid_t>(pid), SIGCONT);
}

// A stopped process goes on when the scope ends, however it ends.
class GoesOnAtTheEnd {
 public:
  explicit GoesOnAtTheEnd(qint64 pid) : pid_(pid) {}
  ~GoesOnAtTheEnd() { Continue(pid_); }
  GoesOnAtTheEnd(const GoesOnAtTheEnd&) = delete;
  GoesOnAtTheEnd& operator=(const GoesOnAtTheEnd&) = delete;

 private:
  qint64 pid_;
};

class BackupOverTheWire : public testing::TestWithParam<WireCase> {
 protected:
  // Vendas holds a few megabytes, so that its backup takes several chunks.
  BackupOverTheWire() {
    fs::create_directories(copias_);
    Osql("EXEC SP_ADDLOGIN " + Quoted(kLogin) + ", " + Quoted(kPassword) + ", 'master'");
    platform::local::WriteDatabasePayload(instance_, "Vendas", std::string(3 << 20, 'v'));
    Configure({"set", "server-adapter", "odbc"});
    Configure({"set", "odbc-driver", "FreeTDS"});
    Configure({"set", "connection-login", kLogin});
    Configure({"set", "connection-password"}, kPassword + "\n");
  }

  void TearDown() override {
    if (server_) {
      EXPECT_EQ(server_->Stop(), 0) << server_->Log();
    }
  }

  // The instance's identity, for the server and the stand-in's own client alike.
  Environment InstanceEnvironment() const {
    return {{"UTILBD_INSTANCE", instance_.string()},
            {"UTILBD_SERVER_VERSION", GetParam().version},
            {"UTILBD_INSTANCE_NAME", GetParam().instanceName}};
  }

  // The settings and the log of utilbd-config and utilbd-backup are this test's own.
  Environment ProgramEnvironment() const {
    return {{"XDG_CONFIG_HOME", (root_ / "config").string()},
            {"XDG_DATA_HOME", (root_ / "dados").string()}};
  }

  // Starts utilbd-server and points the settings at it: the default instance on the port it
  // was given, the named one by name.
  void Serve(const Environment& extra = {}) {
    Environment environment = InstanceEnvironment();
    environment.insert(environment.end(), extra.begin(), extra.end());
    server_ = std::make_unique<test::ServerProcess>(instance_.string(), std::vector<std::string>{},
                                                    environment);
    Configure({"set", "server", ServerSetting()});
  }

  // The default instance on the port it was given, the named one by name.
  std::string ServerSetting() const {
    if (*GetParam().instanceName != '\0')
      return std::string("localhost\\") + GetParam().instanceName;
    return "localhost," + std::to_string(server_->Port());
  }

  // This process's environment with ProgramEnvironment's variables.
  QProcessEnvironment ProgramProcessEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : ProgramEnvironment()) {
      environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    }
    return environment;
  }

  void Configure(const std::vector<std::string>& arguments, const std::string& input = "") {
    const QProcessEnvironment environment = ProgramProcessEnvironment();
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    const auto run = platform::settings::testing_support::RunConfig(list, input, environment);
    ASSERT_EQ(run.exitCode, 0) << arguments[1] << ": " << run.output;
  }

  // A statement run by the stand-in's own client on the instance, as its administrator.
  test::ProcessResult Osql(const std::string& statement) {
    std::vector<std::string> arguments = {"-E", "-b", "-Q", statement};
    if (*GetParam().instanceName != '\0') {
      arguments.insert(arguments.end(), {"-S", std::string(".\\") + GetParam().instanceName});
    }
    auto run = test::RunProcess(UTILBD_OSQL_PATH, arguments, InstanceEnvironment());
    EXPECT_EQ(run.exitCode, 0) << statement << "\n" << run.out << run.err;
    return run;
  }

  test::ProcessResult Backup(const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments = {"Vendas", copias_.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return test::RunProcess(UTILBD_BACKUP_PATH, arguments, ProgramEnvironment());
  }

  // Backups of Vendas made earlier, straight on the instance.
  void HoldOlderBackups() {
    for (const std::string& name : older_) {
      Osql("BACKUP DATABASE Vendas TO DISK = " + Quoted((copias_ / name).string()) + " WITH INIT");
      contents_[name] = Read(copias_ / name);
    }
  }

  void HoldOtherFiles() {
    for (const auto& [name, text] : kOtherFiles) {
      std::ofstream(copias_ / name) << text;
      contents_[name] = text;
    }
  }

  // Every file held before the run, as it was.
  void ExpectHeldFilesUntouched() {
    for (const auto& [name, content] : contents_) {
      EXPECT_TRUE(Read(copias_ / name) == content) << "changed: " << name;
    }
  }

  // Every file in the folder, by name, but the record utilbd-backup keeps of Vendas's backups.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(copias_)) {
      names.insert(entry.path().filename().string());
    }
    names.erase("Vendas.utilbd-backup");
    return names;
  }

  std::set<std::string> HeldNames() const {
    std::set<std::string> names;
    for (const auto& [name, content] : contents_) names.insert(name);
    return names;
  }

  std::vector<std::string> LogLines() const {
    return Lines(Read(root_ / "dados" / "utilbd" / "utilbd-backup.log"));
  }

  // The files the runs wrote: those in the folder that the test did not put there, by name.
  std::vector<std::string> Written() const {
    std::vector<std::string> names;
    const auto held = HeldNames();
    for (const std::string& name : Files()) {
      if (held.count(name) == 0) names.push_back(name);
    }
    return names;
  }

  QTemporaryDir folder_;
  fs::path root_{folder_.path().toStdString()};
  fs::path instance_ = root_ / "server";
  fs::path copias_ = root_ / "cópias d'Ana";
  const std::vector<std::string> older_ = {"Vendas_2026-01-01_023000.bak",
                                           "Vendas_2026-01-02_023000.bak"};
  std::map<std::string, std::string> contents_;
  std::unique_ptr<test::ServerProcess> server_;
};

TEST_P(BackupOverTheWire, EachRunWritesAVerifiedBackupAndKeepsTheNewestTwo) {
  Serve();
  HoldOtherFiles();
  std::vector<std::string> written;
  for (int run = 0; run < 3; ++run) {
    // Runs in the same second get names of their own, never written over another.
    const auto result = Backup({"--manter", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err << server_->Log();
    EXPECT_EQ(result.err, "");
    const auto now = Written();
    ASSERT_FALSE(now.empty());
    const std::string file = (copias_ / now.back()).string();
    // The ODBC adapter does not deliver the server's informational messages, so neither the
    // STATS progress lines nor the server's other messages reach the console over the wire.
    std::vector<std::string> printed = {"Backup da base Vendas em " + file,
                                        "Verificando o backup..."};
    if (run == 2) printed.push_back("Backup antigo apagado: " + (copias_ / written[0]).string());
    printed.push_back("Backup concluído e verificado: " + file + " (" +
                      std::to_string(fs::file_size(file)) + " bytes).");
    EXPECT_EQ(Lines(result.out), printed);
    written.push_back(now.back());
  }
  ASSERT_EQ(std::set<std::string>(written.begin(), written.end()).size(), 3u);
  EXPECT_EQ(Written(), (std::vector<std::string>{written[1], written[2]}));
  ExpectHeldFilesUntouched();
  for (const std::string& name : Written()) {
    EXPECT_THAT(name, testing::MatchesRegex("Vendas_[0-9-]{10}_[0-9]{6}(_[0-9])?\\.bak"));
    Osql("RESTORE VERIFYONLY FROM DISK = " + Quoted((copias_ / name).string()) +
         GetParam().verifyOptions);
  }
  const auto lines = LogLines();
  ASSERT_THAT(lines, SizeIs(3));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The log names the server the run reached.
    EXPECT_THAT(lines[i], AllOf(HasSubstr(" | Vendas | " + (copias_ / written[i]).string() + " | "),
                                EndsWith(" | " + ServerSetting() + " | OK")));
  }
  EXPECT_TRUE(server_->WaitForLog("login '" + kLogin + "'")) << server_->Log();
}

TEST_P(BackupOverTheWire, ABackupDamagedBeforeItsVerificationIsRemovedAndRemovesNothing) {
  // The server stops once the set is written and synced, as a slow disk would hold it.
  Serve({{"UTILBD_FREEZE_AT", "backup-visible"}});
  HoldOlderBackups();
  HoldOtherFiles();
  QProcess backup;
  backup.setProcessEnvironment(ProgramProcessEnvironment());
  backup.start(QStringLiteral(UTILBD_BACKUP_PATH),
               {QStringLiteral("Vendas"), QString::fromStdString(copias_.string()),
                QStringLiteral("--manter"), QStringLiteral("1")});
  backup.closeWriteChannel();
  ASSERT_TRUE(WaitUntilStopped(server_->ProcessId())) << server_->Log();
  // Whatever fails below, the server goes on, to end when the test does.
  const GoesOnAtTheEnd resumed(server_->ProcessId());

  const auto partial = Written();
  ASSERT_THAT(partial, SizeIs(1));
  ASSERT_THAT(partial[0], EndsWith(".bak.parcial"));
  ASSERT_NO_FATAL_FAILURE(test::DamageMidFile(copias_ / partial[0]));
  Continue(server_->ProcessId());
  ASSERT_TRUE(backup.waitForFinished(60000));

  EXPECT_EQ(backup.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(backup.exitCode(), 1);
  EXPECT_THAT(backup.readAllStandardError().toStdString(),
              HasSubstr("utilbd-backup: O backup não passou na verificação: "));
  EXPECT_EQ(Files(), HeldNames());
  ExpectHeldFilesUntouched();
  const auto lines = LogLines();
  ASSERT_THAT(lines, SizeIs(1));
  EXPECT_THAT(lines[0], AllOf(HasSubstr(" | - | "), HasSubstr(" | FALHOU: O backup não passou")));
}

TEST_P(BackupOverTheWire, AWrongConnectionPasswordFailsTheRunAndDeletesNothing) {
  Serve();
  HoldOlderBackups();
  HoldOtherFiles();
  const std::string wrong = "S3nha; x=é {z";
  Configure({"set", "connection-password"}, wrong + "\n");

  const auto result = Backup({"--manter", "1"});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_THAT(result.err, HasSubstr("utilbd-backup: "));
  EXPECT_THAT(result.err, HasSubstr("Login failed for user '" + kLogin + "'"));
  EXPECT_THAT(Lines(result.err), SizeIs(1));
  EXPECT_THAT(result.err + result.out, Not(HasSubstr("S3nha")));
  EXPECT_EQ(Files(), HeldNames());
  ExpectHeldFilesUntouched();
  const auto lines = LogLines();
  ASSERT_THAT(lines, SizeIs(1));
  EXPECT_THAT(lines[0], AllOf(HasSubstr(" | Vendas | "), HasSubstr(" | - | "),
                              HasSubstr(" | FALHOU: "), HasSubstr("Login failed")));
  EXPECT_THAT(lines[0], Not(HasSubstr("S3nha")));
  EXPECT_TRUE(server_->WaitForLog("login falhou (18456)")) << server_->Log();
}

INSTANTIATE_TEST_SUITE_P(Servers, BackupOverTheWire, testing::ValuesIn(kWireCases),
                         [](const auto& server) { return std::string(server.param.label); });

}  // namespace
