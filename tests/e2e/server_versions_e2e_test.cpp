// SPDX-License-Identifier: MIT
// The three operations on the stand-in playing each kind of server: 2000 default and named
// instances, later versions, with OSQL, SQLCMD or both offered to the scripts.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>
#include <filesystem>
#include <optional>
#include <sstream>

#include "e2e_support.h"
#include "platform/local/engine/local_server.h"
#include "platform/local/local_connection.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_payload.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_identity.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Control;

struct ServerCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* label;
  const char* version;
  const char* instanceName;  // "" for the default instance
  const char* clients;       // what the scripts may run
  bool saLogin;
  const char* client;        // what every line of the scripts calls
  fs::path dataBelowServer;  // below "Microsoft SQL Server"
  const char* port = "";     // named in the server setting, as "NOME,PORTA"
};

// Where both clients are offered, the scripts are expected to call OSQL; SQLCMD is expected only
// where it is offered alone. The data folder varies with version and instance name: "MSSQL$CAIXA"
// for a named 2000 instance, "MSSQL.1" for 2005, "MSSQL15.SQLEXPRESS" for 2019.
const ServerCase kServers[] = {
    {"Sql2000Default", "8.00.2039", "", "OSQL,SQLCMD", false, "OSQL", fs::path("MSSQL") / "Data"},
    {"Sql2000DefaultOsqlOnly", "8.00.2039", "", "OSQL", true, "OSQL", fs::path("MSSQL") / "Data"},
    {"Sql2000Named", "8.00.2039", "CAIXA", "OSQL", false, "OSQL", fs::path("MSSQL$CAIXA") / "Data"},
    {"Sql2005Default", "9.00.1399.06", "", "OSQL,SQLCMD", false, "OSQL",
     fs::path("MSSQL.1") / "MSSQL" / "Data"},
    {"Sql2019ExpressSqlcmdOnly", "15.0.2000.5", "SQLEXPRESS", "SQLCMD", false, "SQLCMD",
     fs::path("MSSQL15.SQLEXPRESS") / "MSSQL" / "DATA"},
    {"Sql2022DefaultSqlcmdOnlySa", "16.0.1000.6", "", "SQLCMD", true, "SQLCMD",
     fs::path("MSSQL16.MSSQLSERVER") / "MSSQL" / "DATA"},
    {"Sql2000DefaultOnAPortSa", "8.00.2039", "", "OSQL", true, "OSQL", fs::path("MSSQL") / "Data",
     "14330"},
    {"Sql2019ExpressOnAPort", "15.0.2000.5", "SQLEXPRESS", "SQLCMD", false, "SQLCMD",
     fs::path("MSSQL15.SQLEXPRESS") / "MSSQL" / "DATA", "1433"},
};

using e2e::ReadFile;

// The instance plays the case's server from its creation; the scripts get its clients.
class ServerVersionsEndToEnd : public ::testing::TestWithParam<ServerCase> {
 protected:
  // The variables have to be in place before anything opens the instance, so only its path is
  // formed here, while the other two folders are created. Without an SA login in the case,
  // UTILBD_SA_PASSWORD stays unset.
  ServerVersionsEndToEnd()
      : instance(fs::path(folder.path().toStdString()) / "instance"),
        program(fs::path(folder.path().toStdString()) / "app"),
        backups(fs::path(folder.path().toStdString()) / "copias") {
    fs::create_directories(program);
    fs::create_directories(backups);
    qputenv("UTILBD_SERVER_VERSION", QByteArray(GetParam().version));
    qputenv("UTILBD_INSTANCE_NAME", QByteArray(GetParam().instanceName));
    qputenv("UTILBD_CLIENTS", QByteArray(GetParam().clients));
    if (GetParam().saLogin) qputenv("UTILBD_SA_PASSWORD", "S4-senha");
  }
  ~ServerVersionsEndToEnd() override {
    // The environment belongs to the whole test process, so a variable left behind would change
    // the server that later tests get.
    for (const char* name : {"UTILBD_SERVER_VERSION", "UTILBD_INSTANCE_NAME", "UTILBD_CLIENTS",
                             "UTILBD_SA_PASSWORD"}) {
      qunsetenv(name);
    }
  }

  // The server's name as the program is told it: nothing for the default instance, unless a
  // port is named.
  std::optional<std::string> ServerSetting() const {
    const std::string port = GetParam().port;
    // A case with neither name nor port gives no setting at all; port 14330 alone gives
    // "localhost,14330"; SQLEXPRESS with port 1433 gives the local server's name followed by
    // "\SQLEXPRESS,1433".
    if (*GetParam().instanceName == '\0') {
      if (port.empty()) return std::nullopt;
      return "localhost," + port;
    }
    const std::string named = platform::local::LocalServerName() + "\\" + GetParam().instanceName;
    return port.empty() ? named : named + "," + port;
  }

  // What every line of a script starts with, after an optional "@".
  std::string LinePrefix(bool saLogin) const {
    // For the 2000 server on port 14330 with the SA login this builds "OSQL -S localhost,14330
    // -USA ". The closing space keeps a longer option from matching.
    std::string prefix = std::string(GetParam().client) + " ";
    if (ServerSetting()) prefix += "-S " + *ServerSetting() + " ";
    return prefix + (saLogin ? "-USA " : "-E ");
  }

  // Runs one operation from the window, answering Yes to its question.
  void RunOperation(const std::string& name, void (shell::TfrmUtilBD::*click)(),
                    const std::optional<fs::path>& file) {
    // Each operation gets a new window, so only the instance and the backup files carry over from
    // one to the next, and launched starts empty.
    e2e::ProgramRun run(program, instance);
    run.settings.serverName = ServerSetting();
    if (GetParam().saLogin) run.settings.saPassword = "S4-senha";
    run.Start();
    ASSERT_TRUE(run.dialogs.messages.empty()) << run.dialogs.messages[0].text;
    if (GetParam().saLogin) {
      // Item 1 is the SA login, which turns the expected option from -E into -USA. The change
      // handler is called here by hand, as a user's pick would trigger it.
      run.view.Pick(Control::cbbLogin, 1);
      run.form->cbbLoginChange();
    }
    run.view.Type(Control::cbbDatabase, name);
    // The answer and the file are queued before the click, because the click runs the whole
    // operation, script included, before it returns.
    run.dialogs.answers = {Answer::kYes};
    if (file) run.dialogs.fileChoice = file->string();
    ((*run.form).*click)();
    ASSERT_EQ(run.system.launched.size(), 1u);
    EXPECT_EQ(run.system.exitCode, 0) << run.system.output;
    ExpectEveryLineCalls(run.system.launched[0], GetParam().saLogin);
  }

  // Reads the script line by line, skips the pauses and the interpreter's own commands, and
  // requires each remaining line to start with LinePrefix. A new kind of interpreter line in the
  // scripts has to be added to the skipped ones, or it is taken for a client call.
  void ExpectEveryLineCalls(const fs::path& script, bool saLogin) {
    std::istringstream lines(ReadFile(script));
    std::string line;
    int clientLines = 0;
    // getline removes the line feed but leaves the carriage return, hence the "\r" in the
    // comparisons with whole lines. The prefix checks are not affected by it.
    while (std::getline(lines, line)) {
      if (line == "PAUSE\r" || line == "Pause\r") continue;
      // "@OSQL -E ..." is compared as "OSQL -E ...".
      const std::string call = line.starts_with('@') ? line.substr(1) : line;
      // The interpreter's own lines: the checks that stop the script, and where they lead.
      if (call.starts_with("IF ") || call.starts_with("GOTO ") || call.starts_with(':') ||
          call.starts_with("ECHO ")) {
        continue;
      }
      EXPECT_TRUE(call.starts_with(LinePrefix(saLogin))) << line;
      ++clientLines;
    }
    // Without a minimum, an empty script or one of nothing but skipped lines would pass.
    EXPECT_GE(clientLines, 4) << script;
  }

  // Declared first because the paths below are derived from it in the constructor; it deletes the
  // whole tree when the fixture goes.
  QTemporaryDir folder;
  fs::path instance;
  fs::path program;
  fs::path backups;
};

// The three operations build on each other: the first creates ORIGEM, the second backs it up to a
// file, and the third restores that file as LOJA2.
TEST_P(ServerVersionsEndToEnd, CreateBackUpAndRestoreIntoAnotherName) {
  RunOperation("ORIGEM", &shell::TfrmUtilBD::btnBaseVaziaClick, std::nullopt);
  ASSERT_TRUE(platform::local::Catalogue(instance).FindDatabase("ORIGEM").has_value());
  // Written after the creation and before the backup, so finding this text in LOJA2 shows that the
  // contents travelled through the backup file.
  platform::local::WriteDatabasePayload(instance, "ORIGEM", "pedidos: 42");

  RunOperation("ORIGEM", &shell::TfrmUtilBD::btnGerarClick, backups / "origem.bak");
  ASSERT_TRUE(fs::exists(backups / "origem.bak"));

  RunOperation("LOJA2", &shell::TfrmUtilBD::btnImportaClick, backups / "origem.bak");
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, "LOJA2"), "pedidos: 42");
  const fs::path data = platform::local::ProgramFilesFolder(instance) / "Microsoft SQL Server" /
                        GetParam().dataBelowServer;
  // Checks the folder that the instance itself reports against the case's own, before looking
  // there for files named after the new database rather than after ORIGEM.
  EXPECT_EQ(platform::local::DataFolder(instance), data);
  EXPECT_TRUE(fs::exists(data / "LOJA2.mdf"));
  EXPECT_TRUE(fs::exists(data / "LOJA2.LDF"));
  platform::local::Catalogue catalogue(instance);
  EXPECT_TRUE(catalogue.FindUser("LOJA2", "VELMORA").has_value());
  EXPECT_EQ(catalogue.RoleMembers("LOJA2").size(), 7u);
  platform::local::LocalServer server(instance);
  // CheckLogin reports a refusal by throwing, so its silence shows that the login exists on the
  // server with this password.
  EXPECT_NO_THROW(server.CheckLogin("VELMORA", "Segredo1"));
}

TEST_P(ServerVersionsEndToEnd, CommandLineImportRestoresIntoTheTypedName) {
  // Opening a connection creates the instance with its Vendas database, which must exist before
  // the payload is written. A case without a setting connects to ".".
  platform::local::LocalConnection(instance).Open("Data Source=" + ServerSetting().value_or("."));
  platform::local::WriteDatabasePayload(instance, "Vendas", "vendas de abril");
  // Typed in capitals although the database is called Vendas: the name is matched regardless of
  // case.
  RunOperation("VENDAS", &shell::TfrmUtilBD::btnGerarClick, backups / "vendas.bak");

  e2e::ProgramRun run(program, instance);
  run.settings.serverName = ServerSetting();
  // The name for the restored database, given to the prompt. It has to be set before Start, which
  // runs the import without any click.
  run.dialogs.inputValue = "ABRIL";
  run.Start({(backups / "vendas.bak").string()});
  // An import that stopped early usually leaves a message to print, but the list can also be
  // empty, so it is checked before the first entry is read.
  ASSERT_EQ(run.system.launched.size(), 1u)
      << (run.dialogs.messages.empty() ? std::string() : run.dialogs.messages[0].text);
  // The command line starts with the Windows login, whatever the window would choose.
  ExpectEveryLineCalls(run.system.launched[0], false);
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, "ABRIL"), "vendas de abril")
      << run.system.output;
}

TEST(NamedInstanceEndToEnd, IsReachedOnlyThroughTheServerSetting) {
  QTemporaryDir folder;
  const fs::path instance = fs::path(folder.path().toStdString()) / "instance";
  // Needed only until the first Start has created the instance, which keeps its version and name
  // from then on: the second run finds SQLEXPRESS with both variables gone.
  qputenv("UTILBD_SERVER_VERSION", "15.0.2000.5");
  qputenv("UTILBD_INSTANCE_NAME", "SQLEXPRESS");
  e2e::ProgramRun unnamed(fs::path(folder.path().toStdString()), instance);
  unnamed.Start();
  // Cleared before the first ASSERT, which would leave the test on failure and skip the clean-up.
  qunsetenv("UTILBD_SERVER_VERSION");
  qunsetenv("UTILBD_INSTANCE_NAME");
  ASSERT_EQ(unnamed.dialogs.messages.size(), 1u);
  EXPECT_EQ(unnamed.dialogs.messages[0].text, "Não foi possível conectar ao banco de dados.");
  EXPECT_TRUE(unnamed.application.TerminationRequested());

  e2e::ProgramRun named(fs::path(folder.path().toStdString()), instance);
  // Lower case on purpose, against the SQLEXPRESS the instance was created with: instance names
  // match regardless of case.
  named.settings.serverName = platform::local::LocalServerName() + "\\sqlexpress";
  named.Start();
  EXPECT_TRUE(named.dialogs.messages.empty());
  // The two databases of a new instance are listed, with the first already selected.
  EXPECT_EQ(named.view.ItemCount(Control::cbbDatabase), 2);
  EXPECT_EQ(named.view.Text(Control::cbbDatabase), "ESTOQUE");
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerVersionsEndToEnd, ::testing::ValuesIn(kServers),
                         [](const auto& server) { return std::string(server.param.label); });

}  // namespace
