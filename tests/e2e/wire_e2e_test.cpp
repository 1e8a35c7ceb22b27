// SPDX-License-Identifier: MIT
// The window's flows as shipped on Linux for a real server: the program's ODBC adapter on
// FreeTDS with a SQL login, against utilbd-server serving an instance of its own (a 2000 default
// instance named with its port, and a 2019 Express named instance found through the browser), in
// both login modes of the scripts. The scripts run in utilbd-cmd, whose settings (written with
// utilbd-config, the connection's password in a throwaway Secret Service) choose the ODBC adapter,
// so its client lines reach the served instance too. The user's own in-process stand-in holds
// databases of the same names, and nothing may land there.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "config_process.h"
#include "console_bytes.h"
#include "e2e_support.h"
#include "fake_application.h"
#include "fake_dialogs.h"
#include "fake_settings.h"
#include "fake_view.h"
#include "platform/local/local_connection.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_payload.h"
#include "platform/local/storage/server_identity.h"
#include "platform/ports.h"
#include "platform/sql/odbc_connection.h"
#include "script_running_system.h"
#include "server_process.h"
#include "shell/frm_util_bd.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Control;
using platform::Key;

// Braced in the connection string, read exactly by FreeTDS and checked by the server. It reaches
// utilbd-config through a pipe, which refuses a final blank (cmd's before "|"): the blank leads.
const std::string kLogin = "utilbd";
const std::string kPassword = " S3nha; x=é {y";
const std::string kSaPassword = "Sa_S3nha";

enum class LoginMode { kWindows, kSa };

// One run of the program as shipped on Linux with the ODBC adapter: the window's rules, the
// adapter on FreeTDS (the driver named in the tests' own odbcinst.ini) and the script runner,
// whose "-E" lines log in with the connection login.
struct WireProgramRun {
  WireProgramRun(const fs::path& executableFolder, const fs::path& ownInstance)
      : system(executableFolder, ownInstance) {
    dialogs.application = &application;
    settings.connectionLogin = kLogin;
    settings.connectionPassword = kPassword;
    settings.saPassword = kSaPassword;
    system.trustedLogin = platform::TrustedScriptLogin::kConnectionLogin;
    // A real server's program-files folder is not this machine's.
    system.programFilesDir = "";
  }

  void Start(LoginMode mode) {
    form = std::make_unique<shell::TfrmUtilBD>(ports);
    form->FormCreate();
    view.showing = !application.TerminationRequested();
    if (mode == LoginMode::kSa) {
      view.Pick(Control::cbbLogin, 1);
      form->cbbLoginChange();
    }
  }

  fakes::FakeView view;
  fakes::FakeDialogs dialogs;
  fakes::FakeApplication application;
  fakes::FakeSettings settings;
  e2e::ScriptRunningSystem system;
  platform::sql::OdbcConnection connection{"FreeTDS"};
  platform::Ports ports{view, dialogs, application, system, settings, connection};
  std::unique_ptr<shell::TfrmUtilBD> form;
};

struct WireCase {
  const char* label;
  const char* version;
  const char* instanceName;  // "" for the default instance
  LoginMode login;
};

const WireCase kWireCases[] = {
    {"Sql2000DefaultOnItsPortWindowsLogin", "8.00.2039", "", LoginMode::kWindows},
    {"Sql2000DefaultOnItsPortSaLogin", "8.00.2039", "", LoginMode::kSa},
    {"Sql2019ExpressThroughTheBrowserWindowsLogin", "15.0.2000.5", "SQLEXPRESS",
     LoginMode::kWindows},
    {"Sql2019ExpressThroughTheBrowserSaLogin", "15.0.2000.5", "SQLEXPRESS", LoginMode::kSa},
};

using e2e::ReadFile;

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().string()] = ReadFile(entry.path());
  }
  return files;
}

std::vector<std::string> DatabaseNames(const fs::path& instance) {
  std::vector<std::string> names;
  for (const auto& record : platform::local::Catalogue(instance).Databases()) {
    names.push_back(record.name);
  }
  return names;
}

class WireEndToEnd : public ::testing::TestWithParam<WireCase> {
 protected:
  WireEndToEnd()
      : root(folder.path().toStdString()),
        served(root / "servidor"),
        own(root / "local"),
        program(root / "app"),
        backups(root / "copias") {
    fs::create_directories(program);
    fs::create_directories(backups);
    // The user's own stand-in: a 2000 default instance with the sample databases.
    platform::local::LocalConnection(own).Open("Data Source=.");
    platform::local::WriteDatabasePayload(own, "VENDAS", "a loja deste computador");
    platform::local::WriteDatabasePayload(own, "ESTOQUE", "o estoque deste computador");
    qputenv("UTILBD_SERVER_VERSION", QByteArray(GetParam().version));
    qputenv("UTILBD_INSTANCE_NAME", QByteArray(GetParam().instanceName));
    qputenv("UTILBD_SA_PASSWORD", QByteArray(kSaPassword.c_str()));
    platform::local::LocalConnection administrator(served);
    administrator.Open("Data Source=." + InstanceSuffix());
    administrator.Execute("EXEC SP_ADDLOGIN '" + kLogin + "', '" + kPassword + "', 'master'", {});
    qunsetenv("UTILBD_SERVER_VERSION");
    qunsetenv("UTILBD_INSTANCE_NAME");
    qunsetenv("UTILBD_SA_PASSWORD");
    server = std::make_unique<test::ServerProcess>(served.string());
    // utilbd-cmd and utilbd-config read this test's own settings.
    qputenv("XDG_CONFIG_HOME", QByteArray((root / "config").string().c_str()));
    Configure({"set", "server-adapter", "odbc"});
    Configure({"set", "odbc-driver", "FreeTDS"});
    Configure({"set", "server", ServerSetting()});
    Configure({"set", "connection-login", kLogin});
    Configure({"set", "connection-password"}, kPassword + "\n");
    ownNames = DatabaseNames(own);
    ownBefore = FolderBytes(own);
  }
  ~WireEndToEnd() override { qunsetenv("XDG_CONFIG_HOME"); }

  void Configure(const std::vector<std::string>& arguments, const std::string& input = "") {
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    const auto run = platform::settings::testing_support::RunConfig(
        list, input, QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(run.exitCode, 0) << arguments[1] << ": " << run.output;
  }

  std::string InstanceSuffix() const {
    return *GetParam().instanceName == '\0' ? "" : std::string("\\") + GetParam().instanceName;
  }

  // What the user sets: the default instance on the port it was given, the named one by name.
  std::string ServerSetting() const {
    if (*GetParam().instanceName == '\0') return "localhost," + std::to_string(server->Port());
    return "localhost" + InstanceSuffix();
  }

  std::string LoginOnTheLines() const {
    return GetParam().login == LoginMode::kSa ? " -USA " : " -E ";
  }

  std::unique_ptr<WireProgramRun> Run() {
    auto run = std::make_unique<WireProgramRun>(program, own);
    run->settings.serverName = ServerSetting();
    run->Start(GetParam().login);
    return run;
  }

  // Runs one of the three script operations from the window, to the end of its script.
  std::unique_ptr<WireProgramRun> RunScript(
      const std::string& name, void (shell::TfrmUtilBD::*click)(),
      const std::optional<fs::path>& file,
      const std::function<void(WireProgramRun&)>& change = {}) {
    auto run = Run();
    EXPECT_TRUE(run->dialogs.messages.empty()) << run->dialogs.messages[0].text << server->Log();
    if (change) change(*run);
    run->view.Type(Control::cbbDatabase, name);
    run->dialogs.answers = {Answer::kYes};
    if (file) run->dialogs.fileChoice = file->string();
    ((*run->form).*click)();
    return run;
  }

  void ExpectScriptRanOnTheServedInstance(const WireProgramRun& run) {
    ASSERT_EQ(run.system.launched.size(), 1u) << run.system.output;
    EXPECT_EQ(run.system.exitCode, 0) << run.system.output;
    const std::string script = ReadFile(run.system.launched[0]);
    EXPECT_NE(script.find(" -S " + ServerSetting() + LoginOnTheLines()), std::string::npos)
        << script;
    EXPECT_EQ(run.system.output.find("Login failed"), std::string::npos) << run.system.output;
    EXPECT_EQ(run.system.output.find("DBNETLIB"), std::string::npos) << run.system.output;
    EXPECT_EQ(script.find(kPassword), std::string::npos);
    EXPECT_EQ(script.find(kSaPassword), std::string::npos);
  }

  bool Served(const std::string& name) {
    return platform::local::Catalogue(served).FindDatabase(name).has_value();
  }

  void ExpectOwnInstanceUntouched() {
    EXPECT_TRUE(FolderBytes(own) == ownBefore) << "the in-process stand-in was changed";
    EXPECT_EQ(DatabaseNames(own), ownNames);
  }

  QTemporaryDir folder;
  fs::path root;
  fs::path served;
  fs::path own;
  fs::path program;
  fs::path backups;
  std::unique_ptr<test::ServerProcess> server;
  std::vector<std::string> ownNames;
  std::map<std::string, std::string> ownBefore;
};

TEST_P(WireEndToEnd, ListsSetsTheDefaultAndDropsOverTheWire) {
  RunScript("NOVA", &shell::TfrmUtilBD::btnBaseVaziaClick, std::nullopt);
  ASSERT_TRUE(Served("NOVA"));

  auto run = Run();
  ASSERT_TRUE(run->dialogs.messages.empty()) << run->dialogs.messages[0].text << server->Log();
  ASSERT_EQ(run->view[Control::cbbDatabase].items,
            (std::vector<std::string>{"ESTOQUE", "NOVA", "VENDAS"}));
  run->view.Pick(Control::cbbDatabase, 0);
  run->dialogs.answers = {Answer::kYes};
  run->form->mnuSetDefaultDatabaseClick();
  EXPECT_EQ(platform::local::Catalogue(served).FindLogin("VELMORA")->defaultDatabase, "estoque");

  run->view.Pick(Control::cbbDatabase, 1);
  run->form->mnuDropDatabaseClick();
  run->view.SetText(Control::edtSenha, "apagar");
  run->form->FormKeyDown(Key::kEnter);
  run->form->FormKeyUp(Key::kEnter);
  EXPECT_FALSE(Served("NOVA"));
  EXPECT_EQ(run->dialogs.messages.back().text, "Database apagado com sucesso.");

  // The server's own refusal comes back through the driver, and the window goes on.
  run->view.Type(Control::cbbDatabase, "NADA");
  run->form->mnuDropDatabaseClick();
  run->view.SetText(Control::edtSenha, "APAGAR");
  run->form->FormKeyDown(Key::kEnter);
  run->form->FormKeyUp(Key::kEnter);
  EXPECT_EQ(run->dialogs.messages.back().kind, platform::MessageKind::kError);
  EXPECT_NE(run->dialogs.messages.back().text.find("NADA"), std::string::npos)
      << run->dialogs.messages.back().text;
  EXPECT_TRUE(run->connection.IsConnected());

  EXPECT_EQ(Run()->view[Control::cbbDatabase].items,
            (std::vector<std::string>{"ESTOQUE", "VENDAS"}));
  EXPECT_NE(server->Log().find("login 'utilbd'"), std::string::npos) << server->Log();
  EXPECT_EQ(server->Log().find("S3nha"), std::string::npos) << "never a password in the log";
  ExpectOwnInstanceUntouched();
}

// The in-process stand-in holds VENDAS and ESTOQUE too, with other contents: every script acts
// on the served instance, whose databases the window lists.
TEST_P(WireEndToEnd, TheThreeScriptOperationsLandOnTheServedInstanceOnly) {
  ExpectScriptRanOnTheServedInstance(
      *RunScript("NOVA", &shell::TfrmUtilBD::btnBaseVaziaClick, std::nullopt));
  ASSERT_TRUE(Served("NOVA"));
  platform::local::WriteDatabasePayload(served, "NOVA", "pedidos: 42");

  // An older backup of that name is set aside, never overwritten.
  const fs::path backup = backups / "nova.bak";
  std::ofstream(backup, std::ios::binary) << "um backup antigo";
  ExpectScriptRanOnTheServedInstance(*RunScript("NOVA", &shell::TfrmUtilBD::btnGerarClick, backup));
  std::vector<fs::path> setAside;
  for (const auto& entry : fs::directory_iterator(backups)) {
    if (entry.path().filename().string().starts_with("Old_")) setAside.push_back(entry.path());
  }
  ASSERT_EQ(setAside.size(), 1u);
  EXPECT_EQ(ReadFile(setAside[0]), "um backup antigo");
  ASSERT_NE(ReadFile(backup), "um backup antigo");

  // Into a new name, and over an existing database.
  ExpectScriptRanOnTheServedInstance(
      *RunScript("LOJA2", &shell::TfrmUtilBD::btnImportaClick, backup));
  EXPECT_EQ(platform::local::ReadDatabasePayload(served, "LOJA2"), "pedidos: 42");
  ExpectScriptRanOnTheServedInstance(
      *RunScript("VENDAS", &shell::TfrmUtilBD::btnImportaClick, backup));
  EXPECT_EQ(platform::local::ReadDatabasePayload(served, "VENDAS"), "pedidos: 42");

  EXPECT_EQ(Run()->view[Control::cbbDatabase].items,
            (std::vector<std::string>{"ESTOQUE", "LOJA2", "NOVA", "VENDAS"}));
  ExpectOwnInstanceUntouched();
}

TEST_P(WireEndToEnd, AWrongOrMissingPasswordEndsTheProgramWithItsMessage) {
  WireProgramRun wrong(program, own);
  wrong.settings.serverName = ServerSetting();
  wrong.settings.connectionPassword = "S3nha; x=é {y";  // the blanks at its ends left out
  wrong.Start(GetParam().login);
  EXPECT_EQ(wrong.dialogs.messages.size(), 1u);
  EXPECT_EQ(wrong.dialogs.messages[0].text, "Não foi possível conectar ao banco de dados.");
  EXPECT_TRUE(wrong.application.TerminationRequested());
  EXPECT_TRUE(server->WaitForLog("login falhou (18456)")) << server->Log();

  WireProgramRun missing(program, own);
  missing.settings.serverName = ServerSetting();
  missing.settings.connectionPassword = std::nullopt;
  missing.Start(GetParam().login);
  ASSERT_EQ(missing.dialogs.messages.size(), 1u);
  EXPECT_NE(missing.dialogs.messages[0].text.find("utilbd-config set connection-password"),
            std::string::npos);
  EXPECT_FALSE(missing.connection.IsConnected());
}

TEST_P(WireEndToEnd, AWrongPasswordShowsTheServersRefusalAndChangesNothing) {
  if (GetParam().login == LoginMode::kSa) {
    auto run = RunScript("NOVA", &shell::TfrmUtilBD::btnBaseVaziaClick, std::nullopt,
                         [](WireProgramRun& changed) { changed.settings.saPassword = "Errada_1"; });
    ASSERT_EQ(run->system.launched.size(), 1u);
    EXPECT_NE(run->system.output.find("Msg 18456"), std::string::npos) << run->system.output;
    EXPECT_NE(run->system.output.find("Login failed for user 'SA'."), std::string::npos);
  } else {
    // The program connected with its password; the one the scripts' client reads is wrong.
    Configure({"set", "connection-password"}, "S3nha errada\n");
    auto run = RunScript("NOVA", &shell::TfrmUtilBD::btnBaseVaziaClick, std::nullopt);
    ASSERT_EQ(run->system.launched.size(), 1u);
    EXPECT_NE(run->system.output.find("Msg 18456"), std::string::npos) << run->system.output;
    EXPECT_NE(run->system.output.find("Login failed for user 'utilbd'."), std::string::npos);
    EXPECT_EQ(run->system.output.find("S3nha"), std::string::npos);
  }
  EXPECT_TRUE(server->WaitForLog("login falhou (18456)")) << server->Log();
  EXPECT_FALSE(Served("NOVA"));
  ExpectOwnInstanceUntouched();
}

// The connection login was cleared while the window was open.
TEST_P(WireEndToEnd, AMissingConnectionLoginStopsBeforeAnyScriptIsWritten) {
  auto run =
      RunScript("NOVA", &shell::TfrmUtilBD::btnBaseVaziaClick, std::nullopt,
                [](WireProgramRun& changed) { changed.settings.connectionLogin = std::nullopt; });
  if (GetParam().login == LoginMode::kSa) {
    // The SA form needs no connection login.
    ExpectScriptRanOnTheServedInstance(*run);
    EXPECT_TRUE(Served("NOVA"));
    return;
  }
  EXPECT_TRUE(run->system.launched.empty());
  EXPECT_FALSE(fs::exists(program / "GeraBaseVazia.bat"));
  ASSERT_EQ(run->dialogs.messages.size(), 1u);
  EXPECT_NE(run->dialogs.messages[0].text.find("utilbd-config set connection-login"),
            std::string::npos)
      << run->dialogs.messages[0].text;
  EXPECT_FALSE(run->application.TerminationRequested());
  EXPECT_FALSE(Served("NOVA"));
  ExpectOwnInstanceUntouched();
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The same statements through utilbd-cmd twice: its client over ODBC to the served instance, and
// the stand-in's client in process on that instance's folder.
TEST_P(WireEndToEnd, TheClientPrintsWhatTheInProcessClientPrints) {
  const std::string file = (backups / "vendas.bak").string();
  platform::local::LocalConnection administrator(served);
  administrator.Open("Data Source=." + InstanceSuffix());
  administrator.Execute("BACKUP DATABASE VENDAS TO DISK = '" + file + "'", {});
  const std::string osql = "OSQL -S " + ServerSetting() + " -E ";
  const std::string batch =
      "@ECHO OFF\r\n" + osql +
      "-Q \"SELECT CATALOG_NAME = NAME, DESCRIPTION = CONVERT(NVARCHAR(1),NULL) FROM "
      "MASTER.DBO.SYSDATABASES WHERE NAME NOT IN ('MASTER','MODEL','MSDB','TEMPDB') ORDER BY "
      "NAME\"\r\nECHO nivel %ERRORLEVEL%\r\n" +
      osql + "-Q \"RESTORE FILELISTONLY FROM DISK = '" + file +
      "'\"\r\nECHO nivel %ERRORLEVEL%\r\n" + osql +
      "-Q \"EXEC SP_ADDUMPDEVICE 'DISK', 'COPIADEV', '" + file +
      "'\"\r\nECHO nivel %ERRORLEVEL%\r\n" + osql +
      "-Q \"EXEC SP_DROPDEVICE 'COPIADEV'\"\r\nECHO nivel %ERRORLEVEL%\r\n" + osql +
      "-b -Q \"EXEC SP_DROPDEVICE 'NADA'\"\r\nECHO nivel %ERRORLEVEL%\r\n" + osql +
      "-d VENDAS -Q \"SELECT NAME FROM NADA\"\r\nECHO nivel %ERRORLEVEL%\r\nSQLCMD -S " +
      ServerSetting() + " -USA -Q \"EXEC SP_DROPDEVICE 'NADA'\"\r\nECHO nivel %ERRORLEVEL%\r\n";
  const fs::path script = root / "comparar.bat";
  std::ofstream(script, std::ios::binary) << batch;
  const auto runCmd = [&](const fs::path& instance, const fs::path& configHome) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("UTILBD_INSTANCE"),
                       QString::fromStdString(instance.string()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QString::fromStdString(configHome.string()));
    environment.insert(QStringLiteral("SQLCMDPASSWORD"), QString::fromStdString(kSaPassword));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(UTILBD_CMD_PATH), {QString::fromStdString(script.string())});
    process.waitForFinished(60000);
    return test::FromConsoleBytes(process.readAll().toStdString());
  };
  // The user's own folder must not be reached: it is not the served instance's.
  const std::string overOdbc = runCmd(own, root / "config");
  const std::string inProcess = runCmd(served, root / "sem-configuracao");

  const std::vector<std::string> odbcLines = LinesOf(overOdbc);
  const std::vector<std::string> localLines = LinesOf(inProcess);
  ASSERT_EQ(odbcLines.size(), localLines.size()) << overOdbc << "----\n" << inProcess;
  std::vector<std::pair<std::string, std::string>> differences;
  for (std::size_t at = 0; at < odbcLines.size(); ++at) {
    if (odbcLines[at] != localLines[at]) differences.emplace_back(odbcLines[at], localLines[at]);
  }
  // FreeTDS does not pass a message's level or state on; the unknown table's error (208) has the
  // level 16 the client assumes then, so both print the same.
  EXPECT_EQ(differences, (std::vector<std::pair<std::string, std::string>>{})) << overOdbc;
  EXPECT_NE(overOdbc.find("Invalid object name 'NADA'."), std::string::npos) << overOdbc;
  EXPECT_NE(overOdbc.find(" Vendas_Data "), std::string::npos) << overOdbc;
  EXPECT_NE(overOdbc.find("(2 rows affected)"), std::string::npos) << overOdbc;
  EXPECT_NE(overOdbc.find("Msg 15012"), std::string::npos) << overOdbc;
  EXPECT_EQ(overOdbc.find("Login failed"), std::string::npos) << overOdbc;
  EXPECT_NE(overOdbc.find("nivel 1"), std::string::npos) << overOdbc;
  EXPECT_TRUE(FolderBytes(own) == ownBefore);
}

INSTANTIATE_TEST_SUITE_P(Servers, WireEndToEnd, ::testing::ValuesIn(kWireCases),
                         [](const auto& server) { return std::string(server.param.label); });

}  // namespace
