// SPDX-License-Identifier: MIT
// The command-line import on a 2000 and a 2019 instance: a sound backup from elsewhere imports,
// and no backup file, and no failure of the disk or the client, costs the database it would
// replace.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#ifndef _WIN32
#include <sys/mount.h>
#endif

#include "catalogue/database_list.h"
#include "e2e_support.h"
#include "platform/local/local_connection.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_payload.h"
#include "platform/local/storage/instance.h"
#include "platform/os/utf8_path.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadFile;
using e2e::WriteAll;
using platform::Control;
using platform::os::Utf8Path;
using platform::os::Utf8String;

constexpr const char* kTarget = "ALVO";
constexpr const char* kRestored = "A base ALVO foi restaurada do backup.";

// A database as a restore could cost it: whether the server lists it, and its files' bytes.
struct DatabaseState {
  bool listed = false;
  std::string data;
  std::string log;
  bool operator==(const DatabaseState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DatabaseState& state) {
  return out << (state.listed ? "listed" : "not listed") << ", " << state.data.size() << " + "
             << state.log.size() << " bytes";
}

// An instance of the server version of the parameter, a folder for the program and one for
// backups, outside the instance.
class RestoreSafetyEndToEnd : public ::testing::TestWithParam<const char*> {
 protected:
  RestoreSafetyEndToEnd()
      : root(folder.path().toStdString()),
        instance(root / "instance"),
        program(root / "app"),
        backups(root / "copias") {
    fs::create_directories(program);
    fs::create_directories(backups);
    qputenv("UTILBD_SERVER_VERSION", QByteArray(GetParam()));
  }
  ~RestoreSafetyEndToEnd() override { qunsetenv("UTILBD_SERVER_VERSION"); }

  bool Is2000() const { return std::string(GetParam()).starts_with("8."); }

  static void Sql(const fs::path& on, const std::string& statement) {
    platform::local::LocalConnection connection(on);
    connection.Open("Data Source=.");
    connection.Execute(statement, {});
  }

  void RunOperation(const fs::path& on, const std::string& name, void (shell::TfrmUtilBD::*click)(),
                    const fs::path& file = {}) {
    e2e::ProgramRun run(program, on);
    run.Start();
    run.view.Type(Control::cbbDatabase, name);
    run.dialogs.answers = {platform::Answer::kYes};
    run.dialogs.fileChoice = Utf8String(file);
    ((*run.form).*click)();
    ASSERT_EQ(run.system.launched.size(), 1u) << run.system.output;
  }

  // A database of the instance `on`, with its payload, backed up by the program into a file.
  fs::path BackupOf(const fs::path& on, const std::string& name, const std::string& payload) {
    RunOperation(on, name, &shell::TfrmUtilBD::btnBaseVaziaClick);
    platform::local::WriteDatabasePayload(on, name, payload);
    const fs::path file = backups / (name + ".bak");
    RunOperation(on, name, &shell::TfrmUtilBD::btnGerarClick, file);
    return file;
  }

  std::string DataFile(const std::string& name) const {
    return Utf8String(platform::local::DataFolder(instance)) + "\\" + name;
  }

  // ALVO, restored from ORIGEM's backup with files named as no restore of the program names
  // them: "NOVA.mdf" and "nova_log.LDF", which imports into NOVA and NOVA_LOG aim at.
  void MakeTarget(const fs::path& origin) {
    Sql(instance, "RESTORE DATABASE ALVO FROM DISK = '" + Utf8String(origin) +
                      "' WITH MOVE 'ORIGEM_Data' TO '" + DataFile("NOVA.mdf") +
                      "', MOVE 'ORIGEM_Log' TO '" + DataFile("nova_log.LDF") + "'");
    platform::local::WriteDatabasePayload(instance, kTarget, "pedidos do alvo");
  }

  DatabaseState StateOf(const std::string& name) const {
    DatabaseState state;
    platform::local::LocalConnection connection(instance);
    connection.Open("Data Source=.");
    const platform::RowSet rows = connection.Fetch(std::string(catalogue::kDatabaseListQuery), {});
    for (const auto& row : rows.rows) state.listed = state.listed || (row[0] && *row[0] == name);
    if (const auto record = platform::local::Catalogue(instance).FindDatabase(name)) {
      state.data = ReadFile(Utf8Path(record->dataPath));
      state.log = ReadFile(Utf8Path(record->logPath));
    }
    return state;
  }

  // Started with the file as its argument, the program asks for the name alone.
  e2e::ProgramRun& Import(const fs::path& file, const std::string& name,
                          const std::function<void(e2e::ScriptRunningSystem&)>& prepare = {}) {
    run_ = std::make_unique<e2e::ProgramRun>(program, instance);
    run_->dialogs.inputValue = name;
    if (prepare) prepare(run_->system);
    run_->Start({Utf8String(file)});
    return *run_;
  }

  // The user VELMORA of the database, linked to the login, and its roles.
  std::set<std::string> VelmoraRoles(const std::string& name) const {
    platform::local::Catalogue catalogue(instance);
    platform::local::SqliteTransaction transaction(catalogue.Sql(),
                                                   platform::local::SqliteTransaction::Kind::kRead);
    const auto user = catalogue.FindUser(name, "VELMORA");
    const auto login = catalogue.FindLogin("VELMORA");
    if (!user || !login || user->loginSid != login->sid) return {};
    std::set<std::string> roles;
    for (const auto& member : catalogue.RoleMembers(name)) {
      if (member.member == "VELMORA") roles.insert(member.role);
    }
    return roles;
  }

  QTemporaryDir folder;
  fs::path root;
  fs::path instance;
  fs::path program;
  fs::path backups;
  std::unique_ptr<e2e::ProgramRun> run_;
};

const std::set<std::string> kSevenRoles = {"db_owner",         "db_datareader",    "db_datawriter",
                                           "db_accessadmin",   "db_securityadmin", "db_ddladmin",
                                           "db_backupoperator"};

// Made on another instance, since removed with its folders, of a database without the user
// VELMORA: the backup records paths that no longer exist, and imports over an existing database
// and into a new name alike, each then holding the user in its seven roles.
TEST_P(RestoreSafetyEndToEnd, ASoundBackupFromAnInstanceThatIsGoneImports) {
  const fs::path elsewhere = root / "outra-instancia";
  const fs::path file = backups / "origem.bak";
  Sql(elsewhere, "CREATE DATABASE ORIGEM");
  platform::local::WriteDatabasePayload(elsewhere, "ORIGEM", "pedidos de origem");
  Sql(elsewhere, "BACKUP DATABASE ORIGEM TO DISK = '" + Utf8String(file) + "'");
  fs::remove_all(elsewhere);
  BackupOf(instance, kTarget, "pedidos do alvo");
  for (const std::string name : {kTarget, "NOVA"}) {
    e2e::ProgramRun& run = Import(file, name);
    ASSERT_EQ(run.system.launched.size(), 1u) << name << ": " << run.dialogs.messages.size();
    EXPECT_NE(run.system.output.find("Backup a restaurar: base \"ORIGEM\", de "), std::string::npos)
        << run.system.output;
    EXPECT_NE(run.system.output.find("A base " + name + " foi restaurada do backup."),
              std::string::npos)
        << run.system.output;
    EXPECT_EQ(run.system.output.find("Msg "), std::string::npos) << run.system.output;
    EXPECT_EQ(platform::local::ReadDatabasePayload(instance, name), "pedidos de origem") << name;
    EXPECT_EQ(VelmoraRoles(name), kSevenRoles) << name;
    // Over the existing one, a copy of it is made first and named in the console.
    EXPECT_EQ(run.system.output.find("Cópia de segurança da base ALVO: \"") != std::string::npos,
              name == kTarget)
        << run.system.output;
  }
}

struct UnsafeCase {
  const char* name;
  std::function<fs::path()> craft;
  std::string importInto;
  // What the program's warning says; empty: a script is written, run, and says `said`.
  std::string refusal;
  std::string said;
  std::function<void(e2e::ScriptRunningSystem&)> prepare = {};
};

// After each, ALVO still lists and its files hold the bytes they held before.
TEST_P(RestoreSafetyEndToEnd, NoBackupFileCostsTheDatabase) {
  const fs::path sound = BackupOf(instance, "ORIGEM", "pedidos de origem");
  MakeTarget(sound);
  const std::string soundBytes = ReadFile(sound);
  const fs::path log = backups / "log.bak";
  const fs::path differential = backups / "diferencial.bak";
  Sql(instance, "BACKUP LOG ORIGEM TO DISK = '" + Utf8String(log) + "'");
  Sql(instance,
      "BACKUP DATABASE ORIGEM TO DISK = '" + Utf8String(differential) + "' WITH DIFFERENTIAL");
  const auto newer = [&] {
    qputenv("UTILBD_SERVER_VERSION", Is2000() ? "9.00.1399.06" : "16.0.1000.6");
    const fs::path file = BackupOf(root / "mais-nova", "NOVO", "pedidos do servidor novo");
    qputenv("UTILBD_SERVER_VERSION", QByteArray(GetParam()));
    return file;
  };
  const std::string otherFile = "é um arquivo da base ALVO";
#ifdef _WIN32
  const bool caseMatters = false;
#else
  const bool caseMatters = true;
#endif
  const UnsafeCase cases[] = {
      {"a log backup", [&] { return log; }, kTarget, "um backup de log de transações", ""},
      {"a differential backup", [&] { return differential; }, kTarget, "um backup diferencial", ""},
      {"a newer server's backup", newer, kTarget, "servidor mais novo", ""},
      {"files of another database", [&] { return sound; }, "NOVA", otherFile, ""},
      {"a file differing only in case", [&] { return sound; }, "NOVA_LOG",
       caseMatters ? "" : otherFile, caseMatters ? "A base NOVA_LOG foi restaurada" : ""},
      {"a file swapped between writing the script and running it", [&] { return sound; }, kTarget,
       "", "como estava",
       [&](e2e::ScriptRunningSystem& system) {
         system.beforeRun = [&] { WriteAll(sound, ReadFile(log)); };
       }},
  };
  const DatabaseState before = StateOf(kTarget);
  ASSERT_TRUE(before.listed);
  for (const UnsafeCase& c : cases) {
    e2e::ProgramRun& run = Import(c.craft(), c.importInto, c.prepare);
    EXPECT_TRUE(run.application.TerminationRequested()) << c.name;
    if (c.refusal.empty()) {
      ASSERT_EQ(run.system.launched.size(), 1u) << c.name;
      EXPECT_NE(run.system.output.find(c.said), std::string::npos) << c.name << "\n"
                                                                   << run.system.output;
      EXPECT_EQ(run.system.output.find(kRestored), std::string::npos) << run.system.output;
    } else {
      EXPECT_TRUE(run.system.launched.empty()) << c.name;
      ASSERT_EQ(run.dialogs.messages.size(), 1u) << c.name;
      EXPECT_EQ(run.dialogs.messages[0].kind, platform::MessageKind::kWarning) << c.name;
      EXPECT_NE(run.dialogs.messages[0].text.find(c.refusal), std::string::npos)
          << c.name << ": " << run.dialogs.messages[0].text;
    }
    EXPECT_EQ(StateOf(kTarget), before) << c.name;
    WriteAll(sound, soundBytes);
  }
}

// A file of two sets (NOINIT) restores the newer one, FILE = 2 on every statement that reads it.
TEST_P(RestoreSafetyEndToEnd, AFileOfTwoSetsRestoresTheNewer) {
  BackupOf(instance, "ORIGEM", "pedidos antigos");
  const fs::path file = backups / "dois.bak";
  Sql(instance, "BACKUP DATABASE ORIGEM TO DISK = '" + Utf8String(file) + "' WITH INIT");
  platform::local::WriteDatabasePayload(instance, "ORIGEM", "pedidos novos");
  Sql(instance, "BACKUP DATABASE ORIGEM TO DISK = '" + Utf8String(file) + "' WITH NOINIT");
  e2e::ProgramRun& run = Import(file, "NOVA");
  ASSERT_EQ(run.system.launched.size(), 1u);
  const std::string script = ReadFile(Utf8Path(run.system.launched[0]));
  EXPECT_NE(script.find("WITH FILE = 2"), std::string::npos) << script;
  EXPECT_EQ(script.find("WITH FILE = 1"), std::string::npos) << script;
  EXPECT_NE(run.system.output.find(
                "O arquivo tem 2 conjuntos de backup; será restaurado o conjunto 2, o backup "
                "completo mais recente: base \"ORIGEM\", de "),
            std::string::npos)
      << run.system.output;
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, "NOVA"), "pedidos novos");
  // The backup had the user VELMORA: it is kept, and no line says that as an error.
  EXPECT_EQ(VelmoraRoles("NOVA"), kSevenRoles);
  EXPECT_EQ(run.system.output.find("Msg "), std::string::npos) << run.system.output;
}

#ifndef _WIN32
// A small file system of its own, mounted for one test (root only).
class Mount {
 public:
  Mount(const fs::path& target, const char* options) : target_(target) {
    fs::create_directories(target);
    mounted_ = ::mount("utilbd-test", target.c_str(), "tmpfs", 0, options) == 0;
  }
  ~Mount() { ::umount2(target_.c_str(), MNT_DETACH); }
  bool Mounted() const { return mounted_; }

 private:
  fs::path target_;
  bool mounted_ = false;
};

// The instance on a disk that holds the backup's files beside ALVO's, but not once the copy of
// ALVO is made too: the restore fails for want of space, and the script puts the copy back.
TEST_P(RestoreSafetyEndToEnd, AFullDiskDuringTheRestoreCostsNothing) {
  const Mount disk(root / "disco", "size=8m");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  instance = root / "disco" / "instance";
  const fs::path file = BackupOf(root / "outra", "ORIGEM", std::string(4 << 20, 'o'));
  BackupOf(instance, kTarget, std::string(2 << 20, 'a'));
  const DatabaseState before = StateOf(kTarget);
  e2e::ProgramRun& run = Import(file, kTarget);
  ASSERT_EQ(run.system.launched.size(), 1u);
  EXPECT_NE(run.system.output.find("Msg 1105"), std::string::npos) << run.system.output;
  EXPECT_NE(run.system.output.find("A base ALVO foi reposta como estava antes da importação."),
            std::string::npos)
      << run.system.output;
  EXPECT_EQ(StateOf(kTarget), before);
}

#endif

// The client killed while the restore writes ALVO's files: with the interpreter (utilbd-cmd runs
// the client in its own process), or, on Windows, the client alone, after which the script goes
// on to put the copy back with a client killed the same way.
TEST_P(RestoreSafetyEndToEnd, AClientKilledDuringTheRestoreCostsNothing) {
  const fs::path file = BackupOf(instance, "ORIGEM", "pedidos de origem");
  BackupOf(instance, kTarget, "pedidos do alvo");
  const DatabaseState before = StateOf(kTarget);
  e2e::ProgramRun& run = Import(file, kTarget, [](e2e::ScriptRunningSystem& system) {
#ifdef _WIN32
    system.clientFolder = "osql-stoppable";
#else
    system.interpreter = UTILBD_STOPPABLE_CMD_PATH;
#endif
    system.interpreterEnvironment = {{"UTILBD_STOP_AT", "restore-staged"}};
  });
  ASSERT_EQ(run.system.launched.size(), 1u);
#ifdef _WIN32
  EXPECT_NE(run.system.output.find("A restauração falhou"), std::string::npos) << run.system.output;
#else
  EXPECT_NE(run.system.exitCode, 0) << run.system.output;
#endif
  EXPECT_EQ(run.system.output.find(kRestored), std::string::npos) << run.system.output;
  EXPECT_EQ(StateOf(kTarget), before);
}

INSTANTIATE_TEST_SUITE_P(Servers, RestoreSafetyEndToEnd,
                         ::testing::Values("8.00.2039", "15.0.2000.5"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param).starts_with("8.") ? "Sql2000"
                                                                             : "Sql2019";
                         });

}  // namespace
