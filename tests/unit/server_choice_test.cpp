// SPDX-License-Identifier: MIT
// What the program learns of its server and client, and what that changes in the scripts.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "catalogue/server_facts.h"
#include "fake_connection.h"
#include "fake_settings.h"
#include "fake_system.h"
#include "script_text.h"
#include "scripts/import_backup.h"
#include "scripts/script_client.h"
#include "scripts/script_error.h"
#include "window_fixture.h"

namespace {

using fakes::NativePath;
using platform::Answer;
using platform::Control;

// Covers what the program finds out about its surroundings and how this shapes the scripts.
// ChooseScriptClient picks OSQL or SQLCMD from the setting and the installed clients, and
// ReadServerFacts derives the server name for the scripts and the data folder from the answers to
// a few queries. The first tests call these two directly with fakes. The later ones go through the
// window: Start connects and reads the facts, a button click writes a script, and the test reads
// the written text back.
TEST(ScriptClientChoice, TheSettingAndWhatTheSystemOffers) {
  struct Case {
    std::string choice;
    std::set<std::string> offered;
    std::string chosen;   // empty: refused
    std::string refusal;  // a part of the message
  };
  // With "auto" OSQL goes first and SQLCMD steps in only without it. A client named in the setting
  // is not exchanged for the other: "osql" is refused when only SQLCMD is there. An unknown word
  // is refused with the list of accepted ones, even if both clients are present.
  const Case cases[] = {
      {"auto", {"OSQL", "SQLCMD"}, "OSQL", ""},
      {"auto", {"SQLCMD"}, "SQLCMD", ""},
      {"auto", {"OSQL"}, "OSQL", ""},
      {"auto", {}, "", "Nem o cliente OSQL nem o SQLCMD"},
      {"osql", {"OSQL", "SQLCMD"}, "OSQL", ""},
      {"osql", {"SQLCMD"}, "", "O cliente OSQL do servidor não foi encontrado"},
      {"sqlcmd", {"OSQL", "SQLCMD"}, "SQLCMD", ""},
      {"sqlcmd", {"OSQL"}, "", "O cliente SQLCMD do servidor não foi encontrado"},
      {"isql", {"OSQL", "SQLCMD"}, "", "osql, sqlcmd ou auto"},
  };
  for (const Case& c : cases) {
    fakes::FakeSettings settings;
    fakes::FakeSystem system;
    settings.clientChoice = c.choice;
    system.clients = c.offered;
    if (c.chosen.empty()) {
      try {
        // The result is of no interest here; the call must throw, or the next line reports the
        // failure.
        scripts::ChooseScriptClient(settings, system);
        ADD_FAILURE() << c.choice << " was not refused";
      } catch (const scripts::ScriptError& error) {
        EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
      }
      continue;
    }
    const scripts::ScriptClient client = scripts::ChooseScriptClient(settings, system);
    EXPECT_EQ(client.command, c.chosen) << c.choice;
    // Each client reads its password from a variable of its own, OSQLPASSWORD or SQLCMDPASSWORD,
    // so the name has to change along with the command.
    EXPECT_EQ(client.passwordVariable, c.chosen + "PASSWORD") << c.choice;
  }
}

// Values belong to columns by position, so both lists need the same length and order. A nullopt
// stands for a NULL in the row, which is something else than a result without rows.
platform::RowSet OneRow(std::vector<std::string> columns,
                        std::vector<std::optional<std::string>> values) {
  platform::RowSet rows;
  rows.columns = std::move(columns);
  rows.rows = {std::move(values)};
  return rows;
}

TEST(ServerFacts, TheVersionAndInstanceDecideTheScriptsServerAndDataFolder) {
  // The inputs are what the server answers and the name it was reached by; the rest is expected.
  // An empty scriptServer means the default instance of this computer, and asked holds the queries
  // in the order they must be sent.
  struct Case {
    std::string version;
    std::optional<std::string> instance;
    std::string server;                          // as connected to; the computer is CAIXA01
    std::optional<std::string> defaultDataPath;  // nullopt: NULL, as before 2012
    std::optional<std::string> masterFile;       // nullopt: no row
    std::string scriptServer;
    std::optional<std::string> dataFolder;
    bool underProgramFiles;
    std::vector<std::string_view> asked;  // after the version
  };
  const std::string sysfiles2000 =
      "C:\\Arquivos de programas\\Microsoft SQL Server\\MSSQL$LOJA\\Data\\master.mdf";
  const std::string express =
      "C:\\Program Files\\Microsoft SQL Server\\MSSQL15.SQLEXPRESS\\MSSQL\\DATA\\master.mdf";
  const std::string_view sysfiles = catalogue::kMasterFileQuery2000;
  const std::string_view masterFiles = catalogue::kMasterFileQuery;
  const std::string_view defaultPath = catalogue::kDefaultDataPathQuery;
  // The computer's own default instance is recognised whatever the case, so "caixa01" gives an
  // empty scriptServer while "SERVIDOR" is kept. underProgramFiles holds only for a default
  // instance of version 8, even with its files on D:. The folder is the path without its file name
  // and final separator: "C:\\master.mdf" gives "C:". From version 11 on the default path is asked
  // first, and a blank or NULL answer leads on to the master file. The 10.50 row has a default
  // path ready that must not be asked for.
  const Case cases[] = {
      {"8.00.2039",
       std::nullopt,
       "CAIXA01",
       std::nullopt,
       "D:\\MSSQL\\Data\\master.mdf",
       "",
       "D:\\MSSQL\\Data",
       true,
       {sysfiles}},
      {"8.00.194",
       std::nullopt,
       "caixa01",
       std::nullopt,
       std::nullopt,
       "",
       std::nullopt,
       true,
       {sysfiles}},
      {"8.00.2039",
       std::nullopt,
       "SERVIDOR",
       std::nullopt,
       "C:\\master.mdf",
       "SERVIDOR",
       "C:",
       true,
       {sysfiles}},
      {"8.00.2039",
       "LOJA",
       "CAIXA01\\LOJA",
       std::nullopt,
       sysfiles2000,
       "CAIXA01\\LOJA",
       "C:\\Arquivos de programas\\Microsoft SQL Server\\MSSQL$LOJA\\Data",
       false,
       {sysfiles}},
      {"9.00.1399.06",
       std::nullopt,
       "CAIXA01",
       std::nullopt,
       "D:\\MSSQL.1\\MSSQL\\Data\\master.mdf",
       "",
       "D:\\MSSQL.1\\MSSQL\\Data",
       false,
       {masterFiles}},
      // 2012 and later: the default data folder, moved by an administrator, comes first.
      {"15.0.2000.5",
       "SQLEXPRESS",
       "CAIXA01\\SQLEXPRESS",
       "E:\\Bases\\",
       express,
       "CAIXA01\\SQLEXPRESS",
       "E:\\Bases",
       false,
       {defaultPath}},
      {"11.0.2100.60",
       std::nullopt,
       "CAIXA01",
       " ",
       express,
       "",
       "C:\\Program Files\\Microsoft SQL Server\\MSSQL15.SQLEXPRESS\\MSSQL\\DATA",
       false,
       {defaultPath, masterFiles}},
      {"16.0.1000.6",
       std::nullopt,
       "CAIXA01",
       std::nullopt,
       "/var/opt/mssql/data/master.mdf",
       "",
       "/var/opt/mssql/data",
       false,
       {defaultPath, masterFiles}},
      {"10.50.1600.1",
       std::nullopt,
       "CAIXA01",
       "E:\\Bases\\",
       "D:\\M\\master.mdf",
       "",
       "D:\\M",
       false,
       {masterFiles}},
  };
  for (const Case& c : cases) {
    fakes::FakeConnection connection;
    connection.results[std::string(catalogue::kServerVersionQuery)] =
        OneRow({"ProductVersion", "InstanceName"}, {c.version, c.instance});
    // The fake answers this query and both master file queries for every version, also those that
    // should not use them. A wrong choice then shows up in the list of queries, not as an
    // unrelated error.
    connection.results[std::string(defaultPath)] =
        OneRow({"InstanceDefaultDataPath"}, {c.defaultDataPath});
    for (const auto& [query, column] :
         {std::pair{sysfiles, "filename"}, std::pair{masterFiles, "physical_name"}}) {
      // Keeps the column even without a row, so the case tests a missing row and not a malformed
      // result.
      connection.results[std::string(query)] =
          c.masterFile ? OneRow({column}, {c.masterFile}) : platform::RowSet{{column}, {}};
    }
    const auto facts = catalogue::ReadServerFacts(connection, c.server, "CAIXA01");
    EXPECT_EQ(facts.scriptServer, c.scriptServer) << c.version << " " << c.server;
    EXPECT_EQ(facts.dataFolder, c.dataFolder) << c.version << " " << c.server;
    EXPECT_EQ(facts.underProgramFiles, c.underProgramFiles) << c.version << " " << c.server;
    std::vector<std::string_view> asked;
    // Begins at 1 because fetch 0 is the version query, which has to come first: its answer
    // decides which of the others are sent.
    for (std::size_t i = 1; i < connection.fetches.size(); ++i) {
      asked.push_back(connection.fetches[i].statement);
    }
    EXPECT_EQ(asked, c.asked) << c.version;
  }
}

// Here the query for the folder fails outright, where the table above had a result without rows.
// Both end the same way, with no folder and underProgramFiles still true, so the error must not
// leave ReadServerFacts.
TEST(ServerFacts, A2000DefaultInstanceThatCannotTellItsFolderStillConnects) {
  fakes::FakeConnection connection;
  connection.results[std::string(catalogue::kServerVersionQuery)] =
      OneRow({"ProductVersion", "InstanceName"}, {"8.00.2039", std::nullopt});
  connection.errors[std::string(catalogue::kMasterFileQuery2000)] = "Invalid object name";
  const auto facts = catalogue::ReadServerFacts(connection, "CAIXA01", "CAIXA01");
  EXPECT_EQ(facts.dataFolder, std::nullopt);
  EXPECT_TRUE(facts.underProgramFiles);
}

// Goes through the ways an answer can be missing: a text that is no dotted version, no result, a
// result without a row and, last, a good version without a folder. "2019" is refused as well,
// since a product name's year has no version parts.
TEST(ServerFacts, AServerThatDoesNotTellItsVersionOrFolderIsRefused) {
  for (const std::string version : {"", "abc", "2019"}) {
    fakes::FakeConnection connection;
    connection.results[std::string(catalogue::kServerVersionQuery)] =
        OneRow({"ProductVersion", "InstanceName"}, {version, std::nullopt});
    EXPECT_THROW(catalogue::ReadServerFacts(connection, "CAIXA01", "CAIXA01"),
                 platform::DatabaseError)
        << version;
  }
  fakes::FakeConnection silent;
  EXPECT_THROW(catalogue::ReadServerFacts(silent, "CAIXA01", "CAIXA01"), platform::DatabaseError);
  fakes::FakeConnection noRow;
  noRow.results[std::string(catalogue::kServerVersionQuery)].columns = {"ProductVersion",
                                                                        "InstanceName"};
  EXPECT_THROW(catalogue::ReadServerFacts(noRow, "CAIXA01", "CAIXA01"), platform::DatabaseError);
  // Only the version is answered. For a 2019 named instance an unknown folder is an error, unlike
  // for the 2000 default instance above.
  fakes::FakeConnection noFolder;
  noFolder.results[std::string(catalogue::kServerVersionQuery)] =
      OneRow({"ProductVersion", "InstanceName"}, {"15.0.2000.5", "SQLEXPRESS"});
  EXPECT_THROW(catalogue::ReadServerFacts(noFolder, "CAIXA01\\SQLEXPRESS", "CAIXA01"),
               platform::DatabaseError);
}

TEST(ServerFacts, StartUpConnectsToTheServerSettingAndFailsWithoutAVersion) {
  fakes::WindowFixture window;
  // The blanks around the name are part of the test: they must be gone from the connection string.
  window.settings.serverName = " CAIXA01\\SQLEXPRESS ";
  window.AnswerVersion("15.0.2000.5", "SQLEXPRESS");
  window.connection.results[std::string(catalogue::kMasterFileQuery)] =
      OneRow({"physical_name"}, {"C:\\Dados\\master.mdf"});
  window.Start();
  // The semicolons on both sides belong to the searched text, so a blank left before or after the
  // server name would make the search fail.
  EXPECT_NE(window.connection.connectionString.find(
                ";Data Source=CAIXA01\\SQLEXPRESS;Use Procedure for Prepare=1;"),
            std::string::npos)
      << window.connection.connectionString;
  EXPECT_NE(window.connection.connectionString.find("Workstation ID=CAIXA01;"), std::string::npos);
  EXPECT_TRUE(window.dialogs.messages.empty());

  // A second window whose server has no answer to the version query: the user sees the general
  // connection message, and the program asks to end instead of going on without the facts.
  fakes::WindowFixture silent;
  silent.connection.results.erase(std::string(catalogue::kServerVersionQuery));
  silent.Start();
  EXPECT_EQ(silent.MessageTexts(),
            std::vector<std::string>{"Não foi possível conectar ao banco de dados."});
  EXPECT_TRUE(silent.application.TerminationRequested());
}

// The window on a 2019 Express named instance of this computer, with SQLCMD alone.
class ExpressScriptsTest : public ::testing::Test {
 protected:
  // Start already runs here, so the facts about the server are read before a test body begins. A
  // test that changes the server name or the master file has to call Start again, while clients
  // and passwords may be changed right before a click.
  ExpressScriptsTest() {
    window.settings.serverName = "CAIXA01\\SQLEXPRESS";
    window.system.clients = {"SQLCMD"};
    window.AnswerVersion("15.0.2000.5", "SQLEXPRESS");
    window.connection.results[std::string(catalogue::kMasterFileQuery)] = OneRow(
        {"physical_name"}, {"C:\\Program Files\\Microsoft SQL Server\\MSSQL15.SQLEXPRESS\\MSSQL\\"
                            "DATA\\master.mdf"});
    window.connection.results[scripts::FileListQuery(1)] =
        fakes::FakeConnection::FileList({"Vendas_Data", "Vendas_Log"});
    window.Start();
  }

  // Prepares all that an operation may ask for, then calls the handler through the member pointer.
  // The answers are set anew each time, so a Yes left over from an earlier click does not count.
  void Click(void (shell::TfrmUtilBD::*click)(), const std::string& name) {
    window.view.Type(Control::cbbDatabase, name);
    window.dialogs.answers = {Answer::kYes};
    window.dialogs.fileChoice = NativePath({"b", "vendas.bak"});
    ((*window.form).*click)();
  }

  // Uses at(), so asking for a script that was not written throws and fails the test instead of
  // comparing with an empty text.
  std::string Written(const std::string& file) const {
    return window.system.files.at(NativePath({"opt", "utilbd", file}));
  }

  fakes::WindowFixture window;
};

TEST_F(ExpressScriptsTest, TheRestoreNamesTheServerAndMovesIntoItsDataFolder) {
  Click(&shell::TfrmUtilBD::btnImportaClick, "LOJA2");
  // The blank at the end is part of the prefix: it separates the login from whatever option
  // follows.
  const std::string client = "SQLCMD -S CAIXA01\\SQLEXPRESS -E ";
  // Path and database name without the ending, as both files share it; the template adds .mdf for
  // the data and .LDF for the log.
  const std::string data =
      "C:\\Program Files\\Microsoft SQL Server\\MSSQL15.SQLEXPRESS\\MSSQL\\DATA\\LOJA2";
  const std::string moves =
      "MOVE 'Vendas_Data' TO '" + data + ".mdf', MOVE 'Vendas_Log' TO '" + data + ".LDF'";
  const std::string file = NativePath({"b", "vendas.bak"});
  const std::string script = Written("ImportaBase.bat");
  // A later server verifies the MOVE targets too, before anything changes.
  EXPECT_NE(script.find("\r\n" + client + "-b -Q \"RESTORE VERIFYONLY FROM DISK = '" + file +
                        "' WITH FILE = 1, " + moves + "\"\r\n"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("\r\n" + client + "-b -Q \"RESTORE DATABASE LOJA2 FROM DISK = '" + file +
                        "' WITH FILE = 1, " + moves + ",REPLACE\"\r\n"),
            std::string::npos)
      << script;
  // Every line that runs the client names the server.
  std::size_t lines = 0;
  // Moves on by one character after each hit, so the next search cannot find the same place again.
  for (std::size_t at = script.find("SQLCMD "); at != std::string::npos;
       at = script.find("SQLCMD ", at + 1)) {
    EXPECT_EQ(script.substr(at, client.size()), client) << script;
    ++lines;
  }
  // Twelve is the count for a restore into a new name: one verification, one restore, one login,
  // eight user and role lines and one sp_change_users_login. The template for an existing database
  // would have three more, for making, checking and putting back the copy.
  EXPECT_EQ(lines, 12u) << script;
}

// The password is set after Start and still reaches the launch. It must appear in the environment
// only; the lines carry just -USA, and the exact comparison of the script would show it anywhere
// else.
TEST_F(ExpressScriptsTest, TheSaLoginGetsItsPasswordInSqlcmdsVariable) {
  window.settings.saPassword = "s3nh@";
  window.view.Pick(Control::cbbLogin, 1);
  window.form->cbbLoginChange();
  Click(&shell::TfrmUtilBD::btnGerarClick, "VENDAS");
  // The first line jumps to the label if the program's variable is missing, as when someone starts
  // the file by hand, before any statement runs. Behind the five lines of the backup template
  // "@GOTO :EOF" is needed, or a normal run would go on into that message.
  EXPECT_EQ(Written("GeraCpa.bat"),
            fakes::ScriptText({
                "@IF NOT DEFINED UTILBD_SA_PASSWORD_GIVEN GOTO FORA_DO_PROGRAMA",
                "SQLCMD -S CAIXA01\\SQLEXPRESS -USA -Q \"EXEC SP_DROPDEVICE 'VENDASDEV'\"",
                "SQLCMD -S CAIXA01\\SQLEXPRESS -USA -Q \"EXEC SP_ADDUMPDEVICE 'DISK','VENDASDEV', "
                "'" +
                    NativePath({"b", "vendas.bak"}) + "'\"",
                "SQLCMD -S CAIXA01\\SQLEXPRESS -USA -Q \"BACKUP DATABASE VENDAS TO VENDASDEV\"",
                "SQLCMD -S CAIXA01\\SQLEXPRESS -USA -Q \"EXEC SP_DROPDEVICE 'VENDASDEV'\"",
                "Pause",
                "@GOTO :EOF",
                ":FORA_DO_PROGRAMA",
                "@ECHO Este script deve ser executado pelo programa utilbd, que lhe passa as "
                "senhas; nada foi alterado.",
                "PAUSE",
            }));
  ASSERT_EQ(window.system.launches.size(), 1u);
  EXPECT_EQ(
      window.system.launches[0].environment,
      (platform::Environment{{"SQLCMDPASSWORD", "s3nh@"}, {"UTILBD_SA_PASSWORD_GIVEN", "1"}}));
}

// Two rules apply to one path: the single quote is doubled for the SQL text, so d'Ávila becomes
// d''Ávila, and the percent sign for the batch file, so 100% becomes 100%%.
TEST_F(ExpressScriptsTest, QuotesAndPercentsInTheDataFolderAreDoubled) {
  window.connection.results[std::string(catalogue::kMasterFileQuery)] =
      OneRow({"physical_name"}, {"D:\\Dados d'Ávila 100%\\master.mdf"});
  // Reads the facts again; without it the folder found by the constructor's Start would still be
  // in use.
  window.Start();
  Click(&shell::TfrmUtilBD::btnImportaClick, "LOJA2");
  EXPECT_NE(Written("ImportaBase.bat").find("TO 'D:\\Dados d''Ávila 100%%\\LOJA2.mdf'"),
            std::string::npos);
}

// A double quote would end the client's argument and has no place in the script, so the restore is
// refused. The folder is checked when it is needed and not at start-up, which leaves the other
// operations usable.
TEST_F(ExpressScriptsTest, ADataFolderTheScriptCannotCarryStopsOnlyTheRestore) {
  window.connection.results[std::string(catalogue::kMasterFileQuery)] =
      OneRow({"physical_name"}, {"D:\\Dados\"x\\master.mdf"});
  window.Start();
  Click(&shell::TfrmUtilBD::btnImportaClick, "LOJA2");
  EXPECT_TRUE(window.system.writtenScripts.empty());
  ASSERT_FALSE(window.dialogs.messages.empty());
  EXPECT_NE(window.dialogs.messages.back().text.find("A pasta de dados do servidor não pode"),
            std::string::npos)
      << window.dialogs.messages.back().text;
  // Runs in the same window after the refusal, so it also shows that the refused restore left
  // nothing behind that blocks the next click. One script in the list means that the backup alone
  // was written.
  Click(&shell::TfrmUtilBD::btnGerarClick, "VENDAS");
  EXPECT_EQ(window.system.writtenScripts.size(), 1u) << "a backup moves no file";
}

TEST_F(ExpressScriptsTest, WithoutAnyClientEachOperationSaysSoBeforeAnyQuestion) {
  // Emptied after Start, so the missing client has to be noticed at the click.
  window.system.clients.clear();
  for (auto click : {&shell::TfrmUtilBD::btnGerarClick, &shell::TfrmUtilBD::btnImportaClick,
                     &shell::TfrmUtilBD::btnBaseVaziaClick}) {
    // Clears the message of the round before; the check for exactly one message would otherwise
    // fail from the second button on.
    window.dialogs.messages.clear();
    Click(click, "VENDAS");
    ASSERT_EQ(window.MessageTexts().size(), 1u);
    EXPECT_NE(window.MessageTexts()[0].find("Nem o cliente OSQL nem o SQLCMD"), std::string::npos)
        << window.MessageTexts()[0];
    // No file dialog may have been opened: the user should not pick a backup for an operation that
    // cannot run.
    EXPECT_TRUE(window.dialogs.fileDialogs.empty());
  }
  EXPECT_TRUE(window.system.writtenScripts.empty());
  // Unlike a failed connection, a missing client does not end the program.
  EXPECT_FALSE(window.application.TerminationRequested());
}

// Names with blanks would fall apart on the client's line: from "CAIXA01 -Q x" only the first word
// would be the server, and the rest would be read as an option of its own.
TEST_F(ExpressScriptsTest, AServerNameTheClientCannotCarryIsRefusedBeforeWriting) {
  window.settings.serverName = "CAIXA01 -Q x";
  // Connects again under the new name, which start-up accepts; the refusal comes with the click,
  // before a script is written.
  window.Start();
  Click(&shell::TfrmUtilBD::btnBaseVaziaClick, "NOVA");
  EXPECT_TRUE(window.system.writtenScripts.empty());
  ASSERT_FALSE(window.dialogs.messages.empty());
  EXPECT_NE(window.dialogs.messages.back().text.find("O nome do servidor deve ter"),
            std::string::npos);
}

}  // namespace
