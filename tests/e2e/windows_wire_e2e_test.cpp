// SPDX-License-Identifier: MIT
// The Windows build as shipped reaching utilbd-server: its default adapter and driver name
// ("SQL Server", which the test's odbcinst.ini, named by ODBCSYSINI, maps onto the host's
// FreeTDS under Wine) and a connection login, since FreeTDS cannot make a trusted connection.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "fake_application.h"
#include "fake_dialogs.h"
#include "fake_settings.h"
#include "fake_system.h"
#include "fake_view.h"
#include "platform/local/local_connection.h"
#include "platform/local/storage/catalogue.h"
#include "platform/ports.h"
#include "platform/settings/server_settings.h"
#include "platform/sql/odbc_connection.h"
#include "shell/frm_util_bd.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Control;

const std::string kPassword = " S3nha; x=é {y ";

// utilbd-server on the instance with a free port; killed at the end, as a console program
// under Wine takes no polite request to stop.
class ServerOnInstance {
 public:
  explicit ServerOnInstance(const fs::path& instance) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("UTILBD_INSTANCE"),
                       QString::fromStdWString(instance.wstring()));
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral(UTILBD_SERVER_PATH),
                   {QStringLiteral("--port"), QStringLiteral("0")});
    process_.closeWriteChannel();
    const std::regex listening("na porta TCP ([0-9]+)");
    QDeadlineTimer deadline(60000);
    std::smatch match;
    while (!std::regex_search(log_, match, listening) && !deadline.hasExpired() &&
           process_.state() != QProcess::NotRunning) {
      process_.waitForReadyRead(100);
      log_ += process_.readAllStandardError().toStdString();
    }
    if (!match.empty()) port_ = std::stoi(match[1]);
  }
  ~ServerOnInstance() {
    process_.kill();
    process_.waitForFinished(10000);
  }
  ServerOnInstance(const ServerOnInstance&) = delete;
  ServerOnInstance& operator=(const ServerOnInstance&) = delete;

  int Port() const { return port_; }
  std::string Log() {
    process_.waitForReadyRead(200);
    log_ += process_.readAllStandardError().toStdString();
    return log_;
  }
  // Waits up to ten seconds for the log to hold the text.
  bool Logged(const std::string& text) {
    QDeadlineTimer deadline(10000);
    while (Log().find(text) == std::string::npos) {
      if (deadline.hasExpired()) return false;
    }
    return true;
  }

 private:
  QProcess process_;
  std::string log_;
  int port_ = 0;
};

TEST(WindowsProgramOverTheWire, ListsTheDatabasesOfUtilbdServerSetsADefaultAndDropsOne) {
  // A fresh installation's settings: the adapter and driver the program then uses.
  QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("utilbd"),
            QStringLiteral("utilbd"))
      .clear();
  const platform::settings::ServerSettings shipped = platform::settings::ReadServerSettings();
  ASSERT_EQ(shipped.adapter, "odbc");
  ASSERT_EQ(shipped.odbcDriver, "SQL Server");

  QTemporaryDir folder;
  const fs::path instance = fs::path(folder.path().toStdWString()) / "instance";
  {
    platform::local::LocalConnection administrator(instance);
    administrator.Open("Data Source=.");
    administrator.Execute("EXEC SP_ADDLOGIN 'utilbd', '" + kPassword + "', 'master'", {});
    administrator.Execute("EXEC SP_ADDLOGIN 'VELMORA', 'Segredo1', 'master'", {});
  }
  ServerOnInstance server(instance);
  ASSERT_NE(server.Port(), 0) << server.Log();

  {
    fakes::FakeView view;
    fakes::FakeDialogs dialogs;
    fakes::FakeApplication application;
    fakes::FakeSystem system;
    fakes::FakeSettings settings;
    dialogs.application = &application;
    settings.serverName = "127.0.0.1," + std::to_string(server.Port());
    settings.connectionLogin = "utilbd";
    settings.connectionPassword = kPassword;
    platform::sql::OdbcConnection connection(shipped.odbcDriver);
    const platform::Ports ports{view, dialogs, application, system, settings, connection};
    shell::TfrmUtilBD form(ports);
    form.FormCreate();
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text << "\n" << server.Log();
    EXPECT_EQ(view[Control::cbbDatabase].items, (std::vector<std::string>{"ESTOQUE", "VENDAS"}));

    view.Pick(Control::cbbDatabase, 1);
    dialogs.answers = {Answer::kYes};
    form.mnuSetDefaultDatabaseClick();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, platform::MessageKind::kQuestion)
        << dialogs.messages[0].text;
    EXPECT_EQ(platform::local::Catalogue(instance).FindLogin("VELMORA")->defaultDatabase, "Vendas");

    view.Pick(Control::cbbDatabase, 0);
    form.mnuDropDatabaseClick();
    view.SetText(Control::edtSenha, "apagar");
    form.FormKeyDown(platform::Key::kEnter);
    form.FormKeyUp(platform::Key::kEnter);
    EXPECT_EQ(dialogs.messages.back().text, "Database apagado com sucesso.");
    EXPECT_FALSE(platform::local::Catalogue(instance).FindDatabase("estoque").has_value());
    EXPECT_EQ(view[Control::cbbDatabase].items, (std::vector<std::string>{"VENDAS"}));
  }
  // The server logs a connection when it ends: the program's, with its SQL login.
  EXPECT_TRUE(server.Logged("login 'utilbd': encerrada")) << server.Log();
}

}  // namespace
