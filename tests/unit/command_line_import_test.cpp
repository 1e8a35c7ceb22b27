// SPDX-License-Identifier: MIT
#include "shell/command_line_import.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script_text.h"
#include "scripts/import_backup.h"
#include "window_fixture.h"

namespace {

using fakes::NativePath;
using platform::Control;

// Checks the start of the program with a backup's path as its argument: it asks for a database
// name, writes the import script and asks to terminate, all inside one call of Start. The fakes
// must therefore be set before that call, and the results are read from them afterwards. This
// query's text is the key under which the fixture stores the server's answer about the files in
// the backup.
const std::string kFileList = scripts::FileListQuery(1);

// Prepares a window whose connection can list a data and a log file, but does not start it, so
// that each test can still choose the dialog's answer or make the connection fail.
class CommandLineImportTest : public ::testing::Test {
 protected:
  CommandLineImportTest() {
    window.connection.results[kFileList] = fakes::FakeConnection::FileList({"V_Data", "V_Log"});
  }

  std::string ImportScriptPath() const { return NativePath({"opt", "utilbd", "ImportaBase.bat"}); }

  fakes::WindowFixture window;
};

TEST_F(CommandLineImportTest, AsksForTheNameAndRestoresWithoutQuestions) {
  window.dialogs.inputValue = "VELMORA";
  window.Start({"backups/vendas.bak"});
  ASSERT_EQ(window.dialogs.inputDialogs.size(), 1u);
  const auto& input = window.dialogs.inputDialogs[0];
  EXPECT_EQ(input.caption, "Informe a Base de Dados Para Importação");
  EXPECT_EQ(input.prompt, "Base de Dados:");
  EXPECT_EQ(input.value, "VELMORA");
  EXPECT_EQ(input.maxLength, 255);
  EXPECT_EQ(input.okText, "OK");
  EXPECT_EQ(input.cancelText, "Cancela");
  EXPECT_TRUE(window.dialogs.messages.empty());
  EXPECT_TRUE(window.dialogs.fileDialogs.empty());
  // kStartUpReads is the number of fetches every start makes, so as an index it finds the first
  // one after them, the one that sends the path. The outer parentheses keep the macro from
  // splitting its arguments at the commas inside the braces.
  EXPECT_EQ(window.connection.fetches.at(fakes::WindowFixture::kStartUpReads).parameters,
            (platform::Parameters{{"P_CAMINHO_BASE", "backups/vendas.bak"}}));
  const std::string script = window.system.files.at(ImportScriptPath());
  EXPECT_NE(script.find("RESTORE DATABASE VELMORA FROM DISK = 'backups/vendas.bak'"),
            std::string::npos);
  EXPECT_TRUE(window.application.TerminationRequested());
  EXPECT_FALSE(window.view.showing);
}

TEST_F(CommandLineImportTest, TheNameIsUpperCasedWithItsBlanksKept) {
  window.dialogs.inputValue = "loja_1 ";
  window.Start({"v.bak"});
  // The box keeps the trailing blank, while the statement in the script has the name without it.
  EXPECT_EQ(window.view.Text(Control::cbbDatabase), "LOJA_1 ");
  EXPECT_NE(window.system.files.at(ImportScriptPath()).find("RESTORE DATABASE LOJA_1 FROM"),
            std::string::npos);
}

TEST_F(CommandLineImportTest, AListedNameIsRestoredWithoutTheWarning) {
  window.dialogs.inputValue = "vendas";
  window.Start({"v.bak"});
  EXPECT_TRUE(window.dialogs.messages.empty());
  EXPECT_EQ(window.system.writtenScripts.size(), 1u);
}

TEST_F(CommandLineImportTest, ANameWithBlanksInsideIsRefused) {
  window.dialogs.inputValue = "loja 1";
  window.Start({"v.bak"});
  // The name reaches the box in upper case before it is refused.
  EXPECT_EQ(window.view.Text(Control::cbbDatabase), "LOJA 1");
  ASSERT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.dialogs.messages[0].kind, platform::MessageKind::kWarning);
  EXPECT_TRUE(window.system.writtenScripts.empty());
  EXPECT_TRUE(window.application.TerminationRequested());
}

TEST_F(CommandLineImportTest, CancelledOrBlankEndsWithoutAScript) {
  // No value stands for a cancelled dialog, three blanks for one confirmed without a name.
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>("   ")}) {
    fakes::WindowFixture fresh;
    fresh.dialogs.inputValue = value;
    fresh.Start({"v.bak"});
    EXPECT_EQ(fresh.dialogs.inputDialogs.size(), 1u);
    // No fetch beyond those of the start: the backup's file list is not even asked for.
    EXPECT_EQ(fresh.connection.fetches.size(), fakes::WindowFixture::kStartUpReads);
    EXPECT_TRUE(fresh.system.writtenScripts.empty());
    EXPECT_TRUE(fresh.application.TerminationRequested());
  }
}

TEST_F(CommandLineImportTest, AFailedConnectionShowsItsMessageOnceAndWritesNothing) {
  window.connection.openError = "down";
  // A missing client has a message of its own. Taking the clients away too shows that the checks
  // stop at the failed connection, since only one message may appear.
  window.system.clients = {};
  window.dialogs.inputValue = "VELMORA";
  window.Start({"v.bak"});
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"Não foi possível conectar ao banco de dados."});
  EXPECT_TRUE(window.system.writtenScripts.empty());
  EXPECT_TRUE(window.application.TerminationRequested());
}

// As the window's operations do, before the name is asked for.
TEST(CommandLineImportChecks, AMissingClientOrDataFolderIsSaidBeforeAnyQuestion) {
  struct Case {
    std::set<std::string> clients;
    std::string programFilesDir;
    bool masterTold;
    platform::TrustedScriptLogin trustedLogin;
    std::string message;  // a part of it
  };
  using enum platform::TrustedScriptLogin;
  // Each row spoils one requirement and leaves the others met, so its message can have only one
  // cause. For the unknown data folder, both the program files folder and the server's answer are
  // taken away.
  const Case cases[] = {
      {{}, "C:\\Program Files", true, kWindowsIdentity, "Nem o cliente OSQL nem o SQLCMD"},
      {{"OSQL"}, "", false, kWindowsIdentity, "A pasta de dados do servidor não é conhecida"},
      // No connection login for the client's "-E" lines.
      {{"OSQL"}, "C:\\Program Files", true, kConnectionLogin, "utilbd-config set connection-login"},
  };
  for (const Case& c : cases) {
    fakes::WindowFixture window;
    window.system.clients = c.clients;
    window.system.trustedLogin = c.trustedLogin;
    window.system.programFilesDir = c.programFilesDir;
    if (!c.masterTold) window.AnswerMasterFile2000(std::nullopt);
    // A name is ready, so a dialog opened by mistake would be answered and recorded, and the next
    // check would catch it.
    window.dialogs.inputValue = "VELMORA";
    window.Start({"v.bak"});
    EXPECT_TRUE(window.dialogs.inputDialogs.empty()) << c.message;
    ASSERT_EQ(window.dialogs.messages.size(), 1u) << c.message;
    EXPECT_NE(window.dialogs.messages[0].text.find(c.message), std::string::npos)
        << window.dialogs.messages[0].text;
    EXPECT_EQ(window.connection.fetches.size(), fakes::WindowFixture::kStartUpReads);
    EXPECT_TRUE(window.system.writtenScripts.empty());
    EXPECT_TRUE(window.application.TerminationRequested());
  }
}

// A blank argument counts as none: no name is asked for and the program stays open.
TEST_F(CommandLineImportTest, ABlankArgumentStartsNoImport) {
  window.dialogs.inputValue = "VELMORA";
  window.Start({"   "});
  EXPECT_TRUE(window.dialogs.inputDialogs.empty());
  EXPECT_FALSE(window.application.TerminationRequested());
}

}  // namespace
