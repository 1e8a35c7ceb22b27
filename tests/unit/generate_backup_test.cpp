// SPDX-License-Identifier: MIT
#include "scripts/generate_backup.h"

#include <gtest/gtest.h>

#include "script_text.h"
#include "window_fixture.h"

namespace {

using fakes::NativePath;
using fakes::ScriptText;
using platform::Answer;
using platform::Control;
using platform::MessageKind;

// Checks the button that backs up the chosen database: it asks for confirmation and a file, sets
// an older file of that name aside, writes GeraCpa.bat and launches it. Tests fill in the fake
// window, dialogs and settings, click, and then read the written script, the launches, the renames
// and the messages. Each step can end the run, and the tests pin down which ends also close the
// program. The confirmation itself counts as a message, so an error after it is the second one.
class GenerateBackupTest : public ::testing::Test {
 protected:
  GenerateBackupTest() { window.Start(); }

  // Types the name, prepares a yes to the confirmation and the file dialog's result, then clicks.
  // No value for chosen means that the file dialog is cancelled.
  void Run(const std::string& name, std::optional<std::string> chosen) {
    window.view.Type(Control::cbbDatabase, name);
    window.dialogs.answers = {Answer::kYes};
    window.dialogs.fileChoice = std::move(chosen);
    window.form->btnGerarClick();
  }

  // Throws when no script was written, which fails the test, so it is used only where one is
  // expected.
  std::string Script() const {
    return window.system.files.at(NativePath({"opt", "utilbd", "GeraCpa.bat"}));
  }

  fakes::WindowFixture window;
};

TEST_F(GenerateBackupTest, WritesAndLaunchesTheBackupScript) {
  const std::string path = NativePath({"copias", "VENDAS.bak"});
  Run("VENDAS", path);
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"Deseja gerar um backup da base VENDAS?"});
  EXPECT_EQ(window.dialogs.proposedNames, std::vector<std::string>{"VENDAS.bak"});
  // The whole text is compared, so the order counts too. The device is dropped before it is added
  // because the server refuses to add a device name that already exists, and dropped again after
  // the backup.
  EXPECT_EQ(Script(), ScriptText({
                          "OSQL -E -Q \"EXEC SP_DROPDEVICE 'VENDASDEV'\"",
                          "OSQL -E -Q \"EXEC SP_ADDUMPDEVICE 'DISK','VENDASDEV', '" + path + "'\"",
                          "OSQL -E -Q \"BACKUP DATABASE VENDAS TO VENDASDEV\"",
                          "OSQL -E -Q \"EXEC SP_DROPDEVICE 'VENDASDEV'\"",
                          "Pause",
                      }));
  ASSERT_EQ(window.system.launches.size(), 1u);
  EXPECT_EQ(window.system.launches[0].path, NativePath({"opt", "utilbd", "GeraCpa.bat"}));
  // A line with "-E" needs no password, so nothing is passed to the client.
  EXPECT_TRUE(window.system.launches[0].environment.empty());
  EXPECT_TRUE(window.application.TerminationRequested());
}

TEST_F(GenerateBackupTest, TheSaveDialogsSettings) {
  // The dialog is cancelled, but its settings have been recorded by then.
  Run("VENDAS", std::nullopt);
  ASSERT_EQ(window.dialogs.fileDialogs.size(), 1u);
  const auto& settings = window.dialogs.fileDialogs[0];
  EXPECT_EQ(settings.title, "");
  EXPECT_EQ(settings.filterDescription, "Backup File");
  EXPECT_EQ(settings.filterPattern, "*.bak");
  EXPECT_EQ(settings.defaultExtension, "*.bak");
  // The dialog does not ask about overwriting, since an existing file is renamed and not written
  // over.
  EXPECT_FALSE(settings.overwritePrompt);
  EXPECT_TRUE(settings.readOnlyCheckBoxHidden);
  EXPECT_TRUE(settings.resizable);
  EXPECT_EQ(settings.initialFolder, "");
}

// Answering no leaves the program open, unlike cancelling the file dialog, which closes it.
TEST_F(GenerateBackupTest, AnsweringNoWritesNothingAndGoesOn) {
  window.view.Type(Control::cbbDatabase, "VENDAS");
  window.dialogs.answers = {Answer::kNo};
  window.form->btnGerarClick();
  EXPECT_TRUE(window.dialogs.fileDialogs.empty());
  EXPECT_TRUE(window.system.writtenScripts.empty());
  EXPECT_FALSE(window.application.TerminationRequested());
}

TEST_F(GenerateBackupTest, CancellingTheDialogEndsWithoutWriting) {
  // A file already stands under the proposed name, which shows that nothing is renamed before a
  // file is chosen.
  window.system.files[NativePath({"copias", "VENDAS.bak"})] = "old";
  Run("VENDAS", std::nullopt);
  EXPECT_TRUE(window.system.renames.empty());
  EXPECT_TRUE(window.system.writtenScripts.empty());
  EXPECT_TRUE(window.application.TerminationRequested());
  // Only the confirmation was shown: cancelling brings no message of its own.
  EXPECT_EQ(window.dialogs.messages.size(), 1u);
}

// One choice in the dialog and what must follow from it: chosen is what the dialog returns,
// existing the file already on disk, setAside its new name, and backupPath the path the script
// backs up to.
struct SetAsideCase {
  std::string chosen;
  std::string existing;
  std::string setAside;
  std::string backupPath;
};

TEST_F(GenerateBackupTest, SetsAnOlderFileAsideUnderItsFinalName) {
  // In the second row "VENDAS" becomes "VENDAS.bak" before the search for an older file, so that
  // file is found. In the third, ".BAK" counts as the extension and no second one is added. In the
  // fourth, the folder's name already holds ".bak" and the file name stays without an extension.
  const std::vector<SetAsideCase> cases = {
      {NativePath({"b", "VENDAS.bak"}), NativePath({"b", "VENDAS.bak"}),
       NativePath({"b", "Old_05_03_2004_14_07_09_VENDAS.bak"}), NativePath({"b", "VENDAS.bak"})},
      {NativePath({"b", "VENDAS"}), NativePath({"b", "VENDAS.bak"}),
       NativePath({"b", "Old_05_03_2004_14_07_09_VENDAS.bak"}), NativePath({"b", "VENDAS.bak"})},
      {NativePath({"b", "vendas.BAK"}), NativePath({"b", "vendas.BAK"}),
       NativePath({"b", "Old_05_03_2004_14_07_09_vendas.BAK"}), NativePath({"b", "vendas.BAK"})},
      {NativePath({"x.bak", "VENDAS"}), NativePath({"x.bak", "VENDAS"}),
       NativePath({"x.bak", "Old_05_03_2004_14_07_09_VENDAS"}), NativePath({"x.bak", "VENDAS"})},
      {NativePath({"VENDAS.bak"}), NativePath({"VENDAS.bak"}),
       std::string(1, common::kPathSeparator) + NativePath({"Old_05_03_2004_14_07_09_VENDAS.bak"}),
       NativePath({"VENDAS.bak"})},
  };
  for (const auto& c : cases) {
    fakes::WindowFixture fresh;
    fresh.Start();
    fresh.system.files[c.existing] = "old";
    fresh.view.Type(Control::cbbDatabase, "VENDAS");
    fresh.dialogs.answers = {Answer::kYes};
    fresh.dialogs.fileChoice = c.chosen;
    fresh.form->btnGerarClick();
    // Stops the test here if nothing was renamed, because the next lines read the first entry.
    ASSERT_EQ(fresh.system.renames.size(), 1u) << c.chosen;
    EXPECT_EQ(fresh.system.renames[0].first, c.existing);
    EXPECT_EQ(fresh.system.renames[0].second, c.setAside);
    const std::string script = fresh.system.files.at(NativePath({"opt", "utilbd", "GeraCpa.bat"}));
    EXPECT_NE(script.find("'DISK','VENDASDEV', '" + c.backupPath + "'"), std::string::npos);
  }
}

TEST_F(GenerateBackupTest, NoExistingFileNoRename) {
  // The extension is added here as well, but no file has the resulting name, so there is nothing
  // to set aside.
  Run("VENDAS", NativePath({"b", "NOVO"}));
  EXPECT_TRUE(window.system.renames.empty());
  EXPECT_NE(Script().find("'" + NativePath({"b", "NOVO.bak"}) + "'"), std::string::npos);
}

TEST_F(GenerateBackupTest, AFileThatCannotBeSetAsideStopsWithAMessage) {
  window.system.files[NativePath({"b", "VENDAS.bak"})] = "old";
  window.system.renameFails = true;
  Run("VENDAS", NativePath({"b", "VENDAS.bak"}));
  EXPECT_TRUE(window.system.writtenScripts.empty());
  EXPECT_TRUE(window.application.TerminationRequested());
  // The confirmation comes first and the error second.
  ASSERT_EQ(window.dialogs.messages.size(), 2u);
  EXPECT_EQ(window.dialogs.messages[1].kind, MessageKind::kError);
  EXPECT_NE(window.dialogs.messages[1].text.find("Old_05_03_2004_14_07_09_VENDAS.bak"),
            std::string::npos);
  // After the failed rename the older backup is still in its place with its old content.
  EXPECT_EQ(window.system.files.at(NativePath({"b", "VENDAS.bak"})), "old");
}

// Each sign is doubled for a different reader: the quote for SQL, where a single one would end the
// text, and the percent for the batch file, where the interpreter turns two into one. "D'Ávila
// 100%" is thus written as "D''Ávila 100%%".
TEST_F(GenerateBackupTest, QuotesAndPercentsInThePathAreDoubled) {
  Run("VENDAS", NativePath({"D'Ávila 100%", "x.bak"}));
  EXPECT_NE(Script().find("'DISK','VENDASDEV', '" + NativePath({"D''Ávila 100%%", "x.bak"}) + "'"),
            std::string::npos);
}

TEST_F(GenerateBackupTest, BlanksAroundTheNameAreTrimmedInTheScriptOnly) {
  Run("  VENDAS ", NativePath({"b", "x.bak"}));
  // The name is shown as typed: its two leading blanks follow the sentence's own, which makes
  // three.
  EXPECT_EQ(window.dialogs.messages[0].text, "Deseja gerar um backup da base   VENDAS ?");
  EXPECT_EQ(window.dialogs.proposedNames[0], "  VENDAS .bak");
  EXPECT_NE(Script().find("\"BACKUP DATABASE VENDAS TO VENDASDEV\""), std::string::npos);
}

TEST_F(GenerateBackupTest, TheSaLoginGetsItsPasswordThroughTheEnvironment) {
  window.settings.saPassword = "s3nh@";
  // Chooses the sa login. The form's change handler is then called by hand, as the test drives the
  // window without real events.
  window.view.Pick(Control::cbbLogin, 1);
  window.form->cbbLoginChange();
  Run("VENDAS", NativePath({"b", "x.bak"}));
  const std::string script = Script();
  // Looks through the whole script, so not one line may still use the trusted login.
  EXPECT_EQ(script.find("-E"), std::string::npos);
  EXPECT_NE(script.find("OSQL -USA -Q \"BACKUP DATABASE VENDAS TO VENDASDEV\""), std::string::npos);
  // The password must not be readable in the file, which stays on disk. It travels only in the
  // launched process's environment.
  EXPECT_EQ(script.find("s3nh@"), std::string::npos);
  ASSERT_EQ(window.system.launches.size(), 1u);
  EXPECT_EQ(window.system.launches[0].environment,
            (platform::Environment{{"OSQLPASSWORD", "s3nh@"}, {"UTILBD_SA_PASSWORD_GIVEN", "1"}}));
  // Run again on its own, without that variable, the script stops before its first OSQL line.
  EXPECT_TRUE(script.starts_with(
      "@IF NOT DEFINED UTILBD_SA_PASSWORD_GIVEN GOTO FORA_DO_PROGRAMA\r\nOSQL -USA -Q"))
      << script;
}

// A client may take an empty variable for a missing one and ask for the password on every line.
TEST_F(GenerateBackupTest, AnExplicitlyEmptySaPasswordIsABarePAndNoVariable) {
  // Set but empty is a different case from never set:
  // AMissingSaPasswordStopsBeforeAnythingIsWritten expects an error for the latter.
  window.settings.saPassword = "";
  window.view.Pick(Control::cbbLogin, 1);
  window.form->cbbLoginChange();
  const std::string path = NativePath({"copias", "VENDAS.bak"});
  Run("VENDAS", path);
  EXPECT_EQ(Script(), ScriptText({
                          "OSQL -USA -P -Q \"EXEC SP_DROPDEVICE 'VENDASDEV'\"",
                          "OSQL -USA -P -Q \"EXEC SP_ADDUMPDEVICE 'DISK','VENDASDEV', '" +
                              path + "'\"",
                          "OSQL -USA -P -Q \"BACKUP DATABASE VENDAS TO VENDASDEV\"",
                          "OSQL -USA -P -Q \"EXEC SP_DROPDEVICE 'VENDASDEV'\"",
                          "Pause",
                      }));
  ASSERT_EQ(window.system.launches.size(), 1u);
  EXPECT_TRUE(window.system.launches[0].environment.empty());
}

// On Linux with a real server the client logs in on a "-E" line with the connection login.
TEST_F(GenerateBackupTest, ATrustedLineWithoutAConnectionLoginStopsBeforeAnyQuestion) {
  window.system.trustedLogin = platform::TrustedScriptLogin::kConnectionLogin;
  Run("VENDAS", NativePath({"b", "x.bak"}));
  EXPECT_TRUE(window.system.writtenScripts.empty());
  // The program stays open, so the login can be set and the button clicked again, as the second
  // half of this test does in the same window.
  EXPECT_FALSE(window.application.TerminationRequested());
  // The only message is the error, so the confirmation was never asked.
  ASSERT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.dialogs.messages[0].kind, MessageKind::kError);
  EXPECT_NE(window.dialogs.messages[0].text.find("utilbd-config set connection-login"),
            std::string::npos)
      << window.dialogs.messages[0].text;

  window.settings.connectionLogin = "utilbd";
  window.dialogs.messages.clear();
  Run("VENDAS", NativePath({"b", "x.bak"}));
  EXPECT_NE(Script().find("OSQL -E -Q \"BACKUP DATABASE VENDAS TO VENDASDEV\""),
            std::string::npos);
}

TEST_F(GenerateBackupTest, AMissingSaPasswordStopsBeforeAnythingIsWritten) {
  // This file must keep its name: the password is looked for before an older backup is set aside.
  window.system.files[NativePath({"b", "x.bak"})] = "old";
  window.view.Pick(Control::cbbLogin, 1);
  window.form->cbbLoginChange();
  Run("VENDAS", NativePath({"b", "x.bak"}));
  EXPECT_TRUE(window.system.writtenScripts.empty());
  EXPECT_TRUE(window.system.renames.empty());
  EXPECT_TRUE(window.application.TerminationRequested());
  // Here the confirmation has already been answered when the error comes, and the program then
  // closes, unlike with a missing connection login.
  ASSERT_EQ(window.dialogs.messages.size(), 2u);
  EXPECT_NE(window.dialogs.messages[1].text.find("utilbd-config set sa-password"),
            std::string::npos);
}

TEST_F(GenerateBackupTest, AnUnwritableScriptIsReportedAndNothingLaunched) {
  window.system.writeFails = true;
  Run("VENDAS", NativePath({"b", "x.bak"}));
  EXPECT_TRUE(window.system.launches.empty());
  EXPECT_TRUE(window.application.TerminationRequested());
  ASSERT_EQ(window.dialogs.messages.size(), 2u);
  EXPECT_EQ(window.dialogs.messages[1].kind, MessageKind::kError);
  // A fixed sentence comes first, then the system's own reason with the script's path, parted by a
  // carriage return.
  EXPECT_EQ(window.dialogs.messages[1].text,
            "A operação não pôde ser concluída.\rPermission denied: " +
                NativePath({"opt", "utilbd", "GeraCpa.bat"}));
}

TEST_F(GenerateBackupTest, ANameAScriptCannotCarryIsRefusedBeforeAnyQuestion) {
  // A blank, a quote, a percent, a hyphen and a bracket: one sign in a name is enough to have it
  // refused.
  for (const std::string name : {"LOJA 1", "A'B", "VEN%DAS", "A-B", "X]Y"}) {
    fakes::WindowFixture fresh;
    fresh.Start();
    fresh.view.Type(Control::cbbDatabase, name);
    // A yes is ready, so a confirmation asked by mistake would let the run go on to the file
    // dialog, which must stay unopened.
    fresh.dialogs.answers = {Answer::kYes};
    fresh.form->btnGerarClick();
    ASSERT_EQ(fresh.dialogs.messages.size(), 1u) << name;
    EXPECT_EQ(fresh.dialogs.messages[0].kind, MessageKind::kWarning);
    EXPECT_NE(fresh.dialogs.messages[0].text.find("123"), std::string::npos);
    EXPECT_TRUE(fresh.dialogs.fileDialogs.empty());
    EXPECT_FALSE(fresh.application.TerminationRequested());
  }
}

// The name typed here is also the name of a placeholder in the script's template. It must come out
// unchanged in the statement and in the device name, which is the name with "DEV" after it, and
// not be replaced by the backup's path.
TEST_F(GenerateBackupTest, ANameSpellingAPlaceholderStaysAsItIs) {
  Run("CAMINHO_BASE", NativePath({"b", "x.bak"}));
  EXPECT_NE(Script().find("\"BACKUP DATABASE CAMINHO_BASE TO CAMINHO_BASEDEV\""),
            std::string::npos);
}

}  // namespace
