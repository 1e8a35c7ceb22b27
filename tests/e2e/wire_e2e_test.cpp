// SPDX-License-Identifier: MIT
// The window's flows with the program's ODBC adapter, FreeTDS and a SQL login, against
// utilbd-server serving a fresh instance: a 2000 default instance named with its port, and a
// 2019 Express named instance found through the browser. The scripts run, as everywhere on
// Linux, in utilbd-cmd with the stand-in's client on the same instance.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "e2e_support.h"
#include "fake_application.h"
#include "fake_dialogs.h"
#include "fake_settings.h"
#include "fake_view.h"
#include "platform/local/local_connection.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_payload.h"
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

// Braced in the connection string, read exactly by FreeTDS and checked by the server.
const std::string kLogin = "utilbd";
const std::string kPassword = " S3nha; x=é {y ";

// One run of the program as shipped on Linux with the ODBC adapter: the window's rules, the
// adapter on FreeTDS (the driver named in the tests' own odbcinst.ini) and the script runner.
struct WireProgramRun {
  WireProgramRun(const fs::path& executableFolder, const fs::path& instance)
      : system(executableFolder, instance) {
    dialogs.application = &application;
    settings.connectionLogin = kLogin;
    settings.connectionPassword = kPassword;
  }

  void Start() {
    form = std::make_unique<shell::TfrmUtilBD>(ports);
    form->FormCreate();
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
};

const WireCase kWireCases[] = {
    {"Sql2000DefaultOnItsPort", "8.00.2039", ""},
    {"Sql2019ExpressThroughTheBrowser", "15.0.2000.5", "SQLEXPRESS"},
};

using e2e::ReadFile;

class WireEndToEnd : public ::testing::TestWithParam<WireCase> {
 protected:
  WireEndToEnd()
      : instance(fs::path(folder.path().toStdString()) / "instance"),
        program(fs::path(folder.path().toStdString()) / "app"),
        backups(fs::path(folder.path().toStdString()) / "copias") {
    fs::create_directories(program);
    fs::create_directories(backups);
    qputenv("UTILBD_SERVER_VERSION", QByteArray(GetParam().version));
    qputenv("UTILBD_INSTANCE_NAME", QByteArray(GetParam().instanceName));
    platform::local::LocalConnection administrator(instance);
    administrator.Open("Data Source=." + InstanceSuffix());
    administrator.Execute("EXEC SP_ADDLOGIN '" + kLogin + "', '" + kPassword + "', 'master'", {});
    server = std::make_unique<test::ServerProcess>(instance.string());
  }
  ~WireEndToEnd() override {
    qunsetenv("UTILBD_SERVER_VERSION");
    qunsetenv("UTILBD_INSTANCE_NAME");
  }

  std::string InstanceSuffix() const {
    return *GetParam().instanceName == '\0' ? "" : std::string("\\") + GetParam().instanceName;
  }

  // What the user sets: the default instance on the port it was given, the named one by name.
  std::string ServerSetting() const {
    if (*GetParam().instanceName == '\0') return "localhost," + std::to_string(server->Port());
    return "localhost" + InstanceSuffix();
  }

  std::unique_ptr<WireProgramRun> Run() {
    auto run = std::make_unique<WireProgramRun>(program, instance);
    run->settings.serverName = ServerSetting();
    run->Start();
    return run;
  }

  void RunScript(const std::string& name, void (shell::TfrmUtilBD::*click)(),
                 const std::optional<fs::path>& file) {
    auto run = Run();
    ASSERT_TRUE(run->dialogs.messages.empty()) << run->dialogs.messages[0].text << server->Log();
    run->view.Type(Control::cbbDatabase, name);
    run->dialogs.answers = {Answer::kYes};
    if (file) run->dialogs.fileChoice = file->string();
    ((*run->form).*click)();
    ASSERT_EQ(run->system.launched.size(), 1u) << run->system.output;
    EXPECT_EQ(run->system.exitCode, 0) << run->system.output;
    EXPECT_NE(ReadFile(run->system.launched[0]).find(" -S " + ServerSetting() + " -E "),
              std::string::npos)
        << ReadFile(run->system.launched[0]);
  }

  bool Exists(const std::string& name) {
    return platform::local::Catalogue(instance).FindDatabase(name).has_value();
  }

  QTemporaryDir folder;
  fs::path instance;
  fs::path program;
  fs::path backups;
  std::unique_ptr<test::ServerProcess> server;
};

TEST_P(WireEndToEnd, ListsSetsTheDefaultAndDropsOverTheWire) {
  RunScript("NOVA", &shell::TfrmUtilBD::btnBaseVaziaClick, std::nullopt);
  ASSERT_TRUE(Exists("NOVA"));

  auto run = Run();
  ASSERT_TRUE(run->dialogs.messages.empty()) << run->dialogs.messages[0].text << server->Log();
  ASSERT_EQ(run->view[Control::cbbDatabase].items,
            (std::vector<std::string>{"ESTOQUE", "NOVA", "VENDAS"}));
  run->view.Pick(Control::cbbDatabase, 0);
  run->dialogs.answers = {Answer::kYes};
  run->form->mnuSetDefaultDatabaseClick();
  EXPECT_EQ(platform::local::Catalogue(instance).FindLogin("VELMORA")->defaultDatabase, "estoque");

  run->view.Pick(Control::cbbDatabase, 1);
  run->form->mnuDropDatabaseClick();
  run->view.SetText(Control::edtSenha, "apagar");
  run->form->FormKeyDown(Key::kEnter);
  run->form->FormKeyUp(Key::kEnter);
  EXPECT_FALSE(Exists("NOVA"));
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
}

TEST_P(WireEndToEnd, TheThreeScriptOperationsRunOnTheInstanceItServes) {
  RunScript("ORIGEM", &shell::TfrmUtilBD::btnBaseVaziaClick, std::nullopt);
  ASSERT_TRUE(Exists("ORIGEM"));
  platform::local::WriteDatabasePayload(instance, "ORIGEM", "pedidos: 42");
  RunScript("ORIGEM", &shell::TfrmUtilBD::btnGerarClick, backups / "origem.bak");
  ASSERT_TRUE(fs::exists(backups / "origem.bak"));
  RunScript("LOJA2", &shell::TfrmUtilBD::btnImportaClick, backups / "origem.bak");
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, "LOJA2"), "pedidos: 42");

  // The restored database is listed over the wire at once.
  EXPECT_EQ(Run()->view[Control::cbbDatabase].items,
            (std::vector<std::string>{"ESTOQUE", "LOJA2", "ORIGEM", "VENDAS"}));
}

TEST_P(WireEndToEnd, AWrongOrMissingPasswordEndsTheProgramWithItsMessage) {
  WireProgramRun wrong(program, instance);
  wrong.settings.serverName = ServerSetting();
  wrong.settings.connectionPassword = "S3nha; x=é {y";  // the blanks at its ends left out
  wrong.Start();
  EXPECT_EQ(wrong.dialogs.messages.size(), 1u);
  EXPECT_EQ(wrong.dialogs.messages[0].text, "Não foi possível conectar ao banco de dados.");
  EXPECT_TRUE(wrong.application.TerminationRequested());
  EXPECT_TRUE(server->WaitForLog("login falhou (18456)")) << server->Log();

  WireProgramRun missing(program, instance);
  missing.settings.serverName = ServerSetting();
  missing.settings.connectionPassword = std::nullopt;
  missing.Start();
  ASSERT_EQ(missing.dialogs.messages.size(), 1u);
  EXPECT_NE(missing.dialogs.messages[0].text.find("utilbd-config set connection-password"),
            std::string::npos);
  EXPECT_FALSE(missing.connection.IsConnected());
}

INSTANTIATE_TEST_SUITE_P(Servers, WireEndToEnd, ::testing::ValuesIn(kWireCases),
                         [](const auto& server) { return std::string(server.param.label); });

}  // namespace
