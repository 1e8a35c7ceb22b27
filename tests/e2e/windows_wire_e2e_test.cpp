// SPDX-License-Identifier: MIT
// The Windows build as shipped reaching utilbd-server: its default adapter and driver name
// ("SQL Server", which the test's odbcinst.ini, named by ODBCSYSINI, maps onto the host's
// FreeTDS under Wine) and a connection login, since FreeTDS cannot make a trusted connection.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "fake_application.h"
#include "fake_dialogs.h"
#include "fake_settings.h"
#include "fake_system.h"
#include "fake_view.h"
#include "platform/local/local_connection.h"
#include "platform/local/storage/catalogue.h"
#include "platform/os/utf8_path.h"
#include "platform/ports.h"
#include "platform/settings/server_settings.h"
#include "platform/sql/odbc_connection.h"
#include "server_process.h"
#include "shell/frm_util_bd.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Control;

const std::string kPassword = " S3nha; x=é {y ";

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
  test::ServerProcess server(platform::os::Utf8String(instance));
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
  EXPECT_TRUE(server.WaitForLog("login 'utilbd': encerrada")) << server.Log();
}

}  // namespace
