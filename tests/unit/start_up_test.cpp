// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "catalogue/connection_string.h"
#include "scripts/login_options.h"
#include "shell/entry_sequence.h"
#include "window_fixture.h"

namespace {

using platform::Control;
using platform::MessageKind;

// The parameter group and these buttons are checked as one set, because the tests expect them to
// switch together according to whether a database name is present. cbbLogin is left out on
// purpose: EnablingRule.LeavesTheLoginBoxItself expects it to stay enabled while these are off.
const std::vector<Control> kActionControls = {Control::btnGerar, Control::btnImporta,
                                              Control::btnBaseVazia, Control::gpbParametros};

// The expectations are non-fatal, so one call reports each control that differs and not just the
// first. The cast makes the failure message show the control's enum number.
void ExpectActionsEnabled(const fakes::FakeView& view, bool enabled) {
  for (Control control : kActionControls) {
    EXPECT_EQ(view.IsEnabled(control), enabled) << static_cast<int>(control);
  }
}

TEST(StartUp, FillsTheBoxUpperCasedAndSortedAndSelectsTheFirst) {
  fakes::WindowFixture window({"vendas", "Estoque", "ação", "Zeta"});
  window.Start();
  // Only ASCII letters are upper-cased: in "ação" the a and the o change while ç and ã keep their
  // case, giving "AçãO". The names go in as vendas, Estoque, ação, Zeta, so the expected list
  // proves the sorting as well as the casing.
  EXPECT_EQ(window.view[Control::cbbDatabase].items,
            (std::vector<std::string>{"AçãO", "ESTOQUE", "VENDAS", "ZETA"}));
  EXPECT_EQ(window.view.ItemIndex(Control::cbbDatabase), 0);
  EXPECT_EQ(window.view.Text(Control::cbbDatabase), "AçãO");
  EXPECT_EQ(window.view.addItemsCalls, 2) << "login items, then the database names in one call";
  ExpectActionsEnabled(window.view, true);
  EXPECT_FALSE(window.application.TerminationRequested());
  EXPECT_TRUE(window.dialogs.messages.empty());
  EXPECT_EQ(window.form->LoginParameter(), "-E");
  EXPECT_EQ(window.form->FProgramFilesDir(), "C:\\Program Files");
  EXPECT_EQ(window.form->FBackupFileArg(), "");
}

TEST(StartUp, ConnectsToTheComputerByNameWithTheStoredAttributes) {
  fakes::WindowFixture window;
  window.Start();
  EXPECT_EQ(window.connection.connectionString,
            "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
            "Data Source=CAIXA01;Use Procedure for Prepare=1;Auto Translate=True;"
            "Packet Size=4096;Workstation ID=CAIXA01;Use Encryption for Data=False;"
            "Tag with column collation when possible=False");
  // This has to be an ASSERT, since the lines below index the reads up to 2 and a shorter vector
  // would be read out of bounds. The order is part of the check: version, then master file, then
  // database list.
  ASSERT_EQ(window.connection.fetches.size(), fakes::WindowFixture::kStartUpReads);
  EXPECT_EQ(window.connection.fetches[0].statement, catalogue::kServerVersionQuery);
  EXPECT_EQ(window.connection.fetches[1].statement, catalogue::kMasterFileQuery2000);
  // The query is spelled out here and not taken from its constant, so a change in its wording,
  // tabs or CRLF line ends fails this test.
  EXPECT_EQ(window.connection.fetches[2].statement,
            "SELECT\r\n   CATALOG_NAME\t= NAME,\r\n   DESCRIPTION\t= CONVERT(NVARCHAR(1),NULL)\r\n"
            "FROM\r\n   MASTER.DBO.SYSDATABASES\r\nWHERE\r\n"
            "   NAME NOT IN ('MASTER','MODEL','MSDB','TEMPDB')\r\nORDER BY\r\n   NAME\r\n");
}

TEST(StartUp, ReplacesOnlyTheFirstLocalhost) {
  // The search is case-sensitive and stops after one hit: the second "localhost" survives, and
  // "LOCALHOST" is not matched at all.
  EXPECT_EQ(catalogue::WithComputerName("a=localhost;b=localhost", "PC"), "a=PC;b=localhost");
  EXPECT_EQ(catalogue::WithComputerName("a=LOCALHOST", "PC"), "a=LOCALHOST");
}

TEST(StartUp, UnknownComputerNameKeepsLocalhost) {
  fakes::WindowFixture window;
  // The name must be emptied before Start, because Start builds the connection string from it.
  window.system.computerName = "";
  window.Start();
  EXPECT_NE(window.connection.connectionString.find("Data Source=localhost;"), std::string::npos);
}

TEST(StartUp, EmptyServerListDisablesTheActions) {
  // The explicit empty vector matters: a fixture built without arguments has databases of its own,
  // the first of them ESTOQUE.
  fakes::WindowFixture window(std::vector<std::string>{});
  window.Start();
  EXPECT_EQ(window.view.ItemCount(Control::cbbDatabase), 0);
  EXPECT_EQ(window.view.Text(Control::cbbDatabase), "");
  ExpectActionsEnabled(window.view, false);
  EXPECT_FALSE(window.application.TerminationRequested());
}

TEST(StartUp, ConnectionFailureShowsTheFixedMessageOnceAndEnds) {
  fakes::WindowFixture window;
  // The driver's text differs from the expected message, so the check on the text below also
  // proves that it does not replace the fixed wording.
  window.connection.openError = "[FreeTDS][SQL Server]Unable to connect";
  window.Start();
  ASSERT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.dialogs.messages[0].kind, MessageKind::kError);
  EXPECT_EQ(window.dialogs.messages[0].text, "Não foi possível conectar ao banco de dados.");
  EXPECT_TRUE(window.application.TerminationRequested());
  EXPECT_FALSE(window.view.showing);
  ExpectActionsEnabled(window.view, false);
}

// The fixed text stays; its details say what was tried and the command that changes each.
TEST(StartUp, TheConnectionFailuresDetailsNameWhatWasTriedAndHowToChangeIt) {
  // An empty server means that the computer name is expected in the details, and an empty login
  // means the trusted connection. Each entry of details is a fragment that must occur somewhere in
  // the text, in no particular order.
  struct Case {
    const char* what;
    const char* adapter;
    std::optional<std::string> server;
    std::optional<std::string> login;
    std::vector<std::string> details;
  };
  const Case cases[] = {
      {"the defaults",
       "local",
       std::nullopt,
       std::nullopt,
       {"Mensagem do driver: Unable to connect", "Servidor: CAIXA01.",
        "utilbd-config set server NOME", "Adaptador: local",
        "utilbd-config set server-adapter odbc", "conexão confiável",
        "utilbd-config set connection-login NOME"}},
      {"a named instance through ODBC with a SQL login",
       "odbc",
       "CAIXA01\\SQLEXPRESS",
       "LOJA",
       {"Mensagem do driver: Unable to connect", "Servidor: CAIXA01\\SQLEXPRESS.",
        "Adaptador: odbc, driver ODBC \"FreeTDS\"", "utilbd-config set odbc-driver NOME",
        "Login: LOJA (login SQL)", "utilbd-config set connection-password",
        "utilbd-config clear connection-login"}},
  };
  for (const Case& c : cases) {
    // Each case gets its own window, so the count of exactly one message is not disturbed by the
    // case before it.
    fakes::WindowFixture window;
    window.system.computerName = "CAIXA01";
    window.settings.serverAdapter = c.adapter;
    window.settings.serverName = c.server;
    window.settings.connectionLogin = c.login;
    // The password is set in both cases, even the one without a login, so that the last check of
    // the loop has something to find if the details ever included it.
    window.settings.connectionPassword = "Senha1";
    window.connection.openError = "Unable to connect";
    window.Start();
    ASSERT_EQ(window.dialogs.messages.size(), 1u) << c.what;
    EXPECT_EQ(window.dialogs.messages[0].text, "Não foi possível conectar ao banco de dados.");
    const std::string& details = window.dialogs.messages[0].details;
    for (const std::string& part : c.details) {
      EXPECT_NE(details.find(part), std::string::npos) << c.what << ": " << part << "\n" << details;
    }
    EXPECT_EQ(details.find("Senha1"), std::string::npos) << details;
  }
}

TEST(StartUp, FailingListQueryShowsTheFixedMessage) {
  fakes::WindowFixture window;
  // The error is tied to the list query's text, so the connection still opens and the failure
  // comes from that query alone. It must end start-up with the same message as a failed
  // connection.
  window.connection.errors[std::string(catalogue::kDatabaseListQuery)] = "Invalid object name";
  window.Start();
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"Não foi possível conectar ao banco de dados."});
  EXPECT_TRUE(window.application.TerminationRequested());
}

TEST(StartUp, ListWithoutTheNameColumnShowsTheFixedMessage) {
  fakes::WindowFixture window;
  platform::RowSet rows;
  rows.columns = {"NAME"};  // no CATALOG_NAME: reading the first row fails
  rows.rows = {{"x"}};
  window.connection.results[std::string(catalogue::kDatabaseListQuery)] = rows;
  window.Start();
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"Não foi possível conectar ao banco de dados."});
  EXPECT_TRUE(window.application.TerminationRequested());
}

TEST(StartUp, InitialControlStates) {
  fakes::WindowFixture window;
  window.Start();
  EXPECT_FALSE(window.view.IsVisible(Control::pnlSenha));
  // The order fixes the meaning of the indexes that the LoginMode tests pick: 0 gives "-E" and 1
  // gives "-USA".
  EXPECT_EQ(window.view[Control::cbbLogin].items, (std::vector<std::string>{"Windows NT", "SA"}));
  EXPECT_EQ(window.view.ItemIndex(Control::cbbLogin), 0);
  EXPECT_EQ(window.view.Text(Control::cbbLogin), "Windows NT");
  EXPECT_TRUE(window.view.HasFocus(Control::cbbDatabase));
}

// Focus given by the program selects the name, so a name typed at once replaces the one shown.
TEST(StartUp, TheDatabaseBoxGetsTheFocusWithItsNameSelected) {
  fakes::WindowFixture window;
  window.Start();
  ASSERT_EQ(window.view.Text(Control::cbbDatabase), "ESTOQUE");
  EXPECT_TRUE(window.view.HasFocus(Control::cbbDatabase));
  EXPECT_TRUE(window.view[Control::cbbDatabase].textSelected);
  // With ESTOQUE selected the key replaces the whole name and leaves "V"; without the selection
  // the old name would still be in the box.
  window.view.TypeKey(Control::cbbDatabase, "V");
  EXPECT_EQ(window.view.Text(Control::cbbDatabase), "V");
}

TEST(StartUp, MissingProgramFilesFolderIsEmpty) {
  fakes::WindowFixture window;
  window.system.programFilesDir = "";
  window.Start();
  EXPECT_EQ(window.form->FProgramFilesDir(), "");
}

TEST(StartUp, KeepsTheFirstArgumentUntrimmed) {
  fakes::WindowFixture window;
  window.dialogs.inputValue = std::nullopt;
  window.Start({" C:\\x.bak ", "second"});
  // The blanks on both sides of the path survive, and the second argument does not reach the
  // field.
  EXPECT_EQ(window.form->FBackupFileArg(), " C:\\x.bak ");
}

TEST(StartUp, EntrySequenceSetsTheTitleAndShowsTheWindowUnlessEnding) {
  // Both outcomes run through the same sequence: the title is set and the application runs either
  // way, and only the showing of the window depends on the connection.
  for (bool fails : {false, true}) {
    fakes::WindowFixture window;
    if (fails) window.connection.openError = "down";
    std::shared_ptr<shell::TfrmUtilBD> form;
    shell::RunEntrySequence(window.application, window.view, [&] {
      // The factory also stores the form in the outer variable, so this shared reference keeps it
      // alive after RunEntrySequence returns.
      form = std::make_shared<shell::TfrmUtilBD>(window.ports);
      return form;
    });
    EXPECT_EQ(window.application.title, "Utilitário de banco de dados - MSDE");
    EXPECT_EQ(window.view.showing, !fails);
    EXPECT_TRUE(window.application.ran);
  }
}

TEST(EnablingRule, FollowsTheTrimmedName) {
  fakes::WindowFixture window;
  window.Start();
  struct Case {
    std::string text;
    bool present;
  };
  // Start leaves the actions enabled, so the first row proves that they are switched off and the
  // "X" row that they come back. Spaces and a tab alone count as no name, while " x " still has
  // content once trimmed.
  for (const Case& c :
       std::vector<Case>{{"", false}, {"   ", false}, {"\t", false}, {"X", true}, {" x ", true}}) {
    window.view.Type(Control::cbbDatabase, c.text);
    window.form->cbbDatabaseChange();
    ExpectActionsEnabled(window.view, c.present);
  }
}

TEST(EnablingRule, LeavesTheLoginBoxItself) {
  fakes::WindowFixture window;
  window.Start();
  window.view.Type(Control::cbbDatabase, "");
  window.form->cbbDatabaseChange();
  EXPECT_TRUE(window.view.IsEnabled(Control::cbbLogin));
}

TEST(UpperCasingRule, OnlyTypedAsciiLettersChange) {
  fakes::WindowFixture window;
  window.Start();
  std::u32string typed;
  // Each character goes through the handler separately and the returned one is collected.
  // Backspace has to come back unchanged, as do ç, the digit, the hyphen and the Z that is already
  // upper case.
  for (char32_t c : std::u32string(U"vendas ç1-Z\b")) typed += window.form->cbbDatabaseKeyPress(c);
  EXPECT_EQ(typed, U"VENDAS ç1-Z\b");
}

// The index is used only by kPick; kType steps carry -1 as a filler. Both expected values describe
// the state after cbbLoginChange has run.
struct LoginStep {
  enum Kind { kPick, kType } kind;
  int index;
  std::string expectedParameter;
  std::string expectedText;
};

TEST(LoginMode, BehavesAsAPickList) {
  fakes::WindowFixture window;
  window.Start();
  // The steps share one window, so their order matters: each typed step must fall back to the
  // choice made just before it, once for SA and once for Windows NT. The last pick shows that the
  // list still works after rejected typing.
  const std::vector<LoginStep> steps = {
      {LoginStep::kPick, 1, "-USA", "SA"},       {LoginStep::kType, -1, "-USA", "SA"},
      {LoginStep::kPick, 0, "-E", "Windows NT"}, {LoginStep::kType, -1, "-E", "Windows NT"},
      {LoginStep::kPick, 1, "-USA", "SA"},
  };
  for (const auto& step : steps) {
    if (step.kind == LoginStep::kPick) {
      window.view.Pick(Control::cbbLogin, step.index);
    } else {
      // "x" matches no item, so the change handler is expected to put back the text of the last
      // pick and leave the parameter alone.
      window.view.Type(Control::cbbLogin, "x");
    }
    window.form->cbbLoginChange();
    EXPECT_EQ(window.form->LoginParameter(), step.expectedParameter);
    EXPECT_EQ(window.view.Text(Control::cbbLogin), step.expectedText);
  }
}

TEST(LoginMode, TheSaFormNeverCarriesThePassword) {
  fakes::WindowFixture window;
  window.settings.saPassword = "s3nha";
  window.Start();
  window.view.Pick(Control::cbbLogin, 1);
  window.form->cbbLoginChange();
  // A password is set, so equality with the whole constant proves that nothing was appended to it.
  EXPECT_EQ(window.form->LoginParameter(), scripts::kSaLogin);
}

}  // namespace
