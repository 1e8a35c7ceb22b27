// SPDX-License-Identifier: MIT
#include "catalogue/server_commands.h"

#include <gtest/gtest.h>

#include "common/error_text.h"
#include "window_fixture.h"

namespace {

using platform::Answer;
using platform::Control;
using platform::Key;
using platform::MessageKind;

// Drives two menu commands of the window, setting a login's default database and dropping a
// database, with fakes in place of the view, dialogs, settings and connection. A test fills fake
// controls, calls the form's handlers as key presses and clicks would, then reads back the
// recorded statements and messages. Dropping goes through a password panel: the menu click opens
// it, Enter submits it and Escape closes it. The constructor starts the window, so a fixture test
// begins with ESTOQUE and VENDAS listed and ESTOQUE selected. Two plain tests check the error text
// and the DROP statement without a window.
class ServerCommandsTest : public ::testing::Test {
 protected:
  ServerCommandsTest() { window.Start(); }

  // The click comes first because it shows the panel and moves the focus to the password box;
  // Enter counts only while that box has the focus.
  void OpenPanelAndType(const std::string& password) {
    window.form->mnuDropDatabaseClick();
    window.view.SetText(Control::edtSenha, password);
  }

  // Enter pressed and released in the password box.
  void PressEnter() {
    // Both halves are needed: a release without its own press sends nothing, so a test calling
    // only FormKeyUp would pass or fail for the wrong reason.
    window.form->FormKeyDown(Key::kEnter);
    window.form->FormKeyUp(Key::kEnter);
  }

  bool PanelShown() const { return window.view.IsVisible(Control::pnlSenha); }

  // GoogleTest builds a new fixture object for each test, so queued answers, planted errors and
  // recorded statements do not carry over.
  fakes::WindowFixture window;
};

TEST_F(ServerCommandsTest, PopupEnablesSetDefaultOnlyForANonBlankName) {
  for (const auto& [text, enabled] :
       std::vector<std::pair<std::string, bool>>{{"VENDAS", true}, {"  ", false}, {"", false}}) {
    window.view.Type(Control::cbbDatabase, text);
    window.form->ppmCpaPopup();
    EXPECT_EQ(window.view.IsEnabled(Control::mnuSetDefaultDatabase), enabled) << text;
    // Dropping stays enabled for a blank name, unlike setting the default; the server is left to
    // refuse it, as ABlankNameStillReachesTheServer shows.
    EXPECT_TRUE(window.view.IsEnabled(Control::mnuDropDatabase));
  }
}

TEST_F(ServerCommandsTest, SetDefaultDatabaseBindsTheLoginAndTheName) {
  // The quote, bracket and comment signs must arrive unchanged. The name travels as a bound
  // parameter, so nothing is escaped or cut on the way, and the question shows it as typed.
  window.view.Type(Control::cbbDatabase, "VEN'DAS]; --");
  // Answers are queued before the click because the handler asks its question during that call.
  window.dialogs.answers = {Answer::kYes};
  window.form->mnuSetDefaultDatabaseClick();
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"Deseja que a base VEN'DAS]; -- seja o Database Default?"});
  ASSERT_EQ(window.connection.executes.size(), 1u);
  EXPECT_EQ(window.connection.executes[0].statement, "EXEC SP_DEFAULTDB :P_LOGIN, :P_DATABASE");
  // The login bound here is not the text of the login box, which reads "Windows NT" after a start.
  EXPECT_EQ(window.connection.executes[0].parameters,
            (platform::Parameters{{"P_LOGIN", "VELMORA"}, {"P_DATABASE", "VEN'DAS]; --"}}));
  EXPECT_FALSE(window.application.TerminationRequested());
}

TEST_F(ServerCommandsTest, SetDefaultDatabaseNoSendsNothing) {
  window.dialogs.answers = {Answer::kNo};
  window.form->mnuSetDefaultDatabaseClick();
  EXPECT_TRUE(window.connection.executes.empty());
}

TEST_F(ServerCommandsTest, ASetDefaultFailureReachesTheDefaultErrorDisplay) {
  // Planted errors are keyed by the statement text with its placeholders, not by the bound values,
  // so the key must match the SQL character for character.
  window.connection.errors["EXEC SP_DEFAULTDB :P_LOGIN, :P_DATABASE"] =
      "Cannot open database requested in login 'X'";
  window.dialogs.answers = {Answer::kYes};
  window.form->mnuSetDefaultDatabaseClick();
  // The first message is the question and the second is the error.
  ASSERT_EQ(window.dialogs.messages.size(), 2u);
  EXPECT_EQ(window.dialogs.messages[1].kind, MessageKind::kError);
  // The text is shown as it came: it ends in a single quote, which sorts before the full stop, so
  // none is added.
  EXPECT_EQ(window.dialogs.messages[1].text, "Cannot open database requested in login 'X'");
  EXPECT_FALSE(window.application.TerminationRequested());
}

// The last character decides: one that sorts after '.' (0x2E) gets a full stop. So "fim/" (0x2F)
// and "42" gain one, while '!' (0x21), ')' (0x29) and '-' (0x2D) do not, nor does a text already
// ending in '.'. An empty text stays empty.
TEST(DefaultErrorDisplay, AddsAFullStopAfterCharactersSortingAfterIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"fim", "fim."},   {"fim.", "fim."},          {"fim!", "fim!"}, {"fim-", "fim-"},
      {"fim)", "fim)"},  {"fim/", "fim/."},         {"42", "42."},    {"", ""},
      {"ação", "ação."}, {"código 7", "código 7."},
  };
  for (const auto& [message, shown] : cases) {
    EXPECT_EQ(common::DefaultErrorText(message), shown) << message;
  }
}

TEST_F(ServerCommandsTest, TheDropMenuShowsThePanelWithTheFocusInThePassword) {
  window.form->mnuDropDatabaseClick();
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(window.view.HasFocus(Control::edtSenha));
  // Moving the focus and then calling the exit handler plays a user leaving the panel; while the
  // panel is visible the handler pulls the focus back to the password.
  window.view.focus = Control::btnGerar;
  window.form->pnlSenhaExit();
  EXPECT_TRUE(window.view.HasFocus(Control::edtSenha));
}

// The same handler must check visibility first, or it would pull the focus into a box that is not
// shown.
TEST_F(ServerCommandsTest, FocusLeavingAHiddenPanelStaysWhereItWent) {
  window.view.focus = Control::btnGerar;
  window.form->pnlSenhaExit();
  EXPECT_TRUE(window.view.HasFocus(Control::btnGerar));
}

TEST_F(ServerCommandsTest, ARightPasswordDropsTheSelectedDatabase) {
  ASSERT_EQ(window.view.Text(Control::cbbDatabase), "ESTOQUE");
  // The lower-case spelling is accepted just as "APAGAR" is in other tests, so the comparison
  // ignores case here.
  OpenPanelAndType("apagar");
  PressEnter();
  ASSERT_EQ(window.connection.executes.size(), 1u);
  EXPECT_EQ(window.connection.executes[0].statement, "DROP DATABASE [ESTOQUE]");
  // The dropped name leaves the list and the selection moves to the new first item, so the box
  // never keeps showing the dropped name.
  EXPECT_EQ(window.view[Control::cbbDatabase].items, std::vector<std::string>{"VENDAS"});
  EXPECT_EQ(window.view.Text(Control::cbbDatabase), "VENDAS");
  EXPECT_EQ(window.view.ItemIndex(Control::cbbDatabase), 0);
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(window.view.Text(Control::edtSenha), "");
  EXPECT_TRUE(window.view.HasFocus(Control::cbbDatabase));
  ASSERT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.dialogs.messages[0].kind, MessageKind::kInformation);
  EXPECT_EQ(window.dialogs.messages[0].text, "Database apagado com sucesso.");
  EXPECT_TRUE(window.view.IsEnabled(Control::btnGerar)) << "the enabling rule does not run";
}

// The statement is built from the text, while removal from the list goes by the selected item.
// Typed text selects no item, so VENDAS is dropped on the server but stays listed, and the box
// returns to the first name.
TEST_F(ServerCommandsTest, ATypedNameIsDroppedButNotRemovedFromTheList) {
  window.view.Type(Control::cbbDatabase, "VENDAS");
  OpenPanelAndType("APAGAR");
  PressEnter();
  EXPECT_EQ(window.connection.executes[0].statement, "DROP DATABASE [VENDAS]");
  EXPECT_EQ(window.view[Control::cbbDatabase].items,
            (std::vector<std::string>{"ESTOQUE", "VENDAS"}));
  EXPECT_EQ(window.view.Text(Control::cbbDatabase), "ESTOQUE");
}

TEST_F(ServerCommandsTest, TheLastNameDroppedLeavesAnEmptyBox) {
  // The fixture's window lists two names, so a separate one with a single name is built; it needs
  // its own Start call.
  fakes::WindowFixture single({"Only"});
  single.Start();
  single.form->mnuDropDatabaseClick();
  single.view.SetText(Control::edtSenha, "APAGAR");
  single.form->FormKeyDown(Key::kEnter);
  single.form->FormKeyUp(Key::kEnter);
  EXPECT_EQ(single.view.ItemCount(Control::cbbDatabase), 0);
  // An index of -1 means no item is selected, the only possible state once the list is empty.
  EXPECT_EQ(single.view.ItemIndex(Control::cbbDatabase), -1);
}

TEST_F(ServerCommandsTest, AWrongPasswordWarnsAndClosesThePanel) {
  OpenPanelAndType("errada");
  PressEnter();
  // The password is compared before the connection is used, so a refusal sends no statement.
  EXPECT_TRUE(window.connection.executes.empty());
  ASSERT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.dialogs.messages[0].kind, MessageKind::kWarning);
  EXPECT_EQ(window.dialogs.messages[0].text, "Senha Incorreta.");
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(window.view.Text(Control::edtSenha), "");
  EXPECT_TRUE(window.view.HasFocus(Control::cbbDatabase));
}

// A server error leaves the panel open with its password, so another Enter can retry without
// typing it again; a wrong password closes and clears it instead.
TEST_F(ServerCommandsTest, AFailingDropKeepsThePanelTheTextAndTheList) {
  window.connection.errors["DROP DATABASE [ESTOQUE]"] =
      "Cannot drop the database 'ESTOQUE' because it is currently in use";
  OpenPanelAndType("APAGAR");
  PressEnter();
  ASSERT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.dialogs.messages[0].kind, MessageKind::kError);
  // The planted text ends in a letter, so the error display adds the full stop.
  EXPECT_EQ(window.dialogs.messages[0].text,
            "Cannot drop the database 'ESTOQUE' because it is currently in use.");
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(window.view.Text(Control::edtSenha), "APAGAR");
  EXPECT_EQ(window.view.ItemCount(Control::cbbDatabase), 2);
}

TEST_F(ServerCommandsTest, TheReleaseOfAnEnterThatClosedAMessageBoxSendsNothing) {
  // The drop has to fail here: a success would close the panel, and the stray release would then
  // have nothing to send anyway.
  window.connection.errors["DROP DATABASE [ESTOQUE]"] = "in use";
  OpenPanelAndType("APAGAR");
  PressEnter();
  ASSERT_EQ(window.connection.executes.size(), 1u);
  // The press went to the error box; only its release reaches the window.
  window.form->FormKeyUp(Key::kEnter);
  EXPECT_EQ(window.connection.executes.size(), 1u);
  // A fresh press and release does retry, which shows that the stray release was ignored and the
  // panel was not blocked.
  PressEnter();
  EXPECT_EQ(window.connection.executes.size(), 2u);
}

TEST_F(ServerCommandsTest, AnEnterPressedOutsideThePasswordBoxDoesNothing) {
  OpenPanelAndType("APAGAR");
  window.view.focus = Control::btnGerar;
  PressEnter();
  EXPECT_TRUE(window.connection.executes.empty());
  EXPECT_TRUE(PanelShown());
}

TEST_F(ServerCommandsTest, EscapeClosesThePanelAndDoesNothingWhenHidden) {
  // Escape acts on the release alone and needs no earlier press, unlike Enter.
  window.form->FormKeyUp(Key::kEscape);
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(window.dialogs.messages.empty());
  OpenPanelAndType("APAGAR");
  window.form->FormKeyUp(Key::kEscape);
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(window.view.Text(Control::edtSenha), "");
  EXPECT_TRUE(window.connection.executes.empty());
}

// However the panel closes, the focus goes back to the database box with its name selected.
TEST_F(ServerCommandsTest, ClosingThePanelSelectsTheNameInTheDatabaseBox) {
  const std::vector<std::pair<std::string, std::string>> closings = {
      {"Esc", ""}, {"a wrong password", "ERRADA"}, {"the drop", "APAGAR"}};
  for (const auto& [closing, password] : closings) {
    OpenPanelAndType(password);
    ASSERT_TRUE(window.view.HasFocus(Control::edtSenha)) << closing;
    window.view.TypeKey(Control::cbbDatabase, "X");
    // An empty password marks the Escape case. The other two go through Enter, where "ERRADA" is
    // refused and "APAGAR" drops.
    if (password.empty()) {
      window.form->FormKeyUp(Key::kEscape);
    } else {
      PressEnter();
    }
    EXPECT_FALSE(PanelShown()) << closing;
    EXPECT_TRUE(window.view.HasFocus(Control::cbbDatabase)) << closing;
    EXPECT_TRUE(window.view[Control::cbbDatabase].textSelected) << closing;
  }
}

TEST_F(ServerCommandsTest, KeysWhileThePanelIsHiddenPassUnchanged) {
  window.view.SetText(Control::edtSenha, "");
  PressEnter();
  // A count of zero shows that Enter stops before the password is checked at all, not that the
  // check refused an empty one.
  EXPECT_EQ(window.settings.dropChecks, 0);
  EXPECT_TRUE(window.connection.executes.empty());
}

TEST_F(ServerCommandsTest, ABlankNameStillReachesTheServer) {
  window.view.Type(Control::cbbDatabase, "  ");
  // The name is trimmed before quoting, so two spaces become an empty pair of brackets, and the
  // planted error must use that form.
  window.connection.errors["DROP DATABASE []"] = "An object or column name is missing or empty";
  OpenPanelAndType("APAGAR");
  PressEnter();
  ASSERT_EQ(window.connection.executes.size(), 1u);
  EXPECT_EQ(window.dialogs.messages.at(0).text, "An object or column name is missing or empty.");
}

// The name is trimmed, each closing bracket is doubled and the whole is put in brackets. "A]B"
// gives [A]]B], which the server reads as the one name A]B. Single quotes have no meaning inside
// brackets and stay single.
TEST(DropStatement, TheNameIsBracketQuoted) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"VENDAS", "DROP DATABASE [VENDAS]"},
      {" VENDAS ", "DROP DATABASE [VENDAS]"},
      {"A]B", "DROP DATABASE [A]]B]"},
      {"X]; DROP DATABASE master --", "DROP DATABASE [X]]; DROP DATABASE master --]"},
      {"O'Neil", "DROP DATABASE [O'Neil]"},
      {"", "DROP DATABASE []"},
  };
  for (const auto& [name, statement] : cases) {
    EXPECT_EQ(catalogue::DropDatabaseStatement(name), statement) << name;
  }
}

TEST_F(ServerCommandsTest, AnUnsetDropPasswordIsShownAndDropsNothing) {
  // With no password configured, even the text other tests accept drops nothing, and the user sees
  // an error, not the wrong-password warning.
  window.settings.dropPassword.reset();
  OpenPanelAndType("APAGAR");
  PressEnter();
  EXPECT_TRUE(window.connection.executes.empty());
  ASSERT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.dialogs.messages[0].kind, MessageKind::kError);
}

}  // namespace
