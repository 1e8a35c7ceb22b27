// SPDX-License-Identifier: MIT
// The gate as the operations apply it: what is refused, when, and what the user then sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_text.h"
#include "scripts/import_backup.h"
#include "window_fixture.h"

namespace {

using fakes::NativePath;
using platform::Answer;
using platform::Control;
using platform::MessageKind;

// A window whose backup files hold the given logical names.
struct Window : fakes::WindowFixture {
  // The names are the fake server's answer to FileListQuery(1), the data file's first and the
  // log's second, so a case can spoil either one.
  explicit Window(const std::vector<std::string>& logicalNames = {"Vendas_Data", "Vendas_Log"}) {
    connection.results[scripts::FileListQuery(1)] = fakes::FakeConnection::FileList(logicalNames);
  }

  // The answer and the file choice are set before the click because the handler runs the whole
  // operation against the fakes before it returns.
  void ClickImport(const std::string& name, const std::string& file) {
    view.Type(Control::cbbDatabase, name);
    dialogs.answers = {Answer::kYes};
    dialogs.fileChoice = file;
    form->btnImportaClick();
  }

  // Creating an empty database picks no file, so unlike ClickImport this sets no file choice.
  void ClickEmpty(const std::string& name) {
    view.Type(Control::cbbDatabase, name);
    dialogs.answers = {Answer::kYes};
    form->btnBaseVaziaClick();
  }

  // The last message is a warning holding the fragment, and nothing was written or launched.
  void ExpectRefusal(const std::string& fragment) const {
    // The ASSERT keeps back() from being called on an empty list. Its failure leaves only this
    // helper, not the test that called it.
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().kind, MessageKind::kWarning);
    EXPECT_NE(dialogs.messages.back().text.find(fragment), std::string::npos)
        << dialogs.messages.back().text;
    // No script, no launch and no rename together mean the refusal came before the first effect on
    // the machine. The renames matter to a backup, which sets an old file aside under another
    // name.
    EXPECT_TRUE(system.writtenScripts.empty());
    EXPECT_TRUE(system.launches.empty());
    EXPECT_TRUE(system.renames.empty());
  }
};

TEST(ValueGate, ARestoreRefusesLogicalNamesThatWouldLeaveTheirSpan) {
  struct Case {
    std::vector<std::string> names;
    std::string refusal;
  };
  // Pasted into a script, each of these names would end its own place early. A line break ends the
  // command line, so the rest would stand as a command of its own; a double quote closes the
  // quoted argument; a final backslash would escape the closing quote that follows it.
  const Case cases[] = {
      {{"Vendas_Data\nOSQL -E -Q \"DROP DATABASE VENDAS\"\nREM ", "Vendas_Log"},
       "O nome lógico do arquivo de dados do backup não pode conter quebras de linha"},
      {{"Vendas_Data", "x\" & del /q C:\\dados\\*.* & \""},
       "O nome lógico do arquivo de log do backup não pode conter aspas duplas"},
      {{"Vendas\rData", "Vendas_Log"}, "quebras de linha"},
      {{"Vendas_Data", "Log\\"}, "não pode terminar em \"\\\""},
  };
  for (const auto& c : cases) {
    Window window(c.names);
    window.Start();
    window.ClickImport("LOJA3", NativePath({"b", "vendas.bak"}));
    window.ExpectRefusal(c.refusal);
    // The logical names are known only once the server has read the backup, so this refusal cannot
    // come before the user's confirmation. That makes two messages here, against one for a bad
    // path on the command line.
    EXPECT_EQ(window.dialogs.messages.size(), 2u) << "the question, then the refusal";
    EXPECT_TRUE(window.application.TerminationRequested());
  }
}

TEST(ValueGate, ACommandLineImportRefusesABadPathBeforeReadingIt) {
  // The first two paths would break out of their place in the script. The third has no such
  // character: it is refused because code page 850 has no euro sign.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\copias\\a\" & del C:\\*.* & \".bak",
       "O caminho do arquivo de backup não pode "
       "conter aspas duplas"},
      {"/tmp/a\nOSQL -E -Q \"DROP DATABASE VENDAS\"\n.bak", "quebras de linha"},
      {"C:\\copias\\€.bak", "o caractere \"€\", que a página de código 850"},
  };
  for (const auto& [path, refusal] : cases) {
    Window window;
    // The database name comes from the input dialog and the path from the arguments. The import
    // runs inside Start, so the name has to be there first.
    window.dialogs.inputValue = "LOJA3";
    window.Start({path});
    window.ExpectRefusal(refusal);
    EXPECT_EQ(window.dialogs.messages.size(), 1u);
    // The number of reads equals what start-up alone makes, so the backup's file list was not
    // asked for. One message means no question came before the refusal either.
    EXPECT_EQ(window.connection.fetches.size(), fakes::WindowFixture::kStartUpReads)
        << "only start-up read the server";
    EXPECT_TRUE(window.application.TerminationRequested());
  }
}

TEST(ValueGate, ABackupRefusesABadPathBeforeSettingAnOldFileAside) {
  Window window;
  const std::string path = NativePath({"b", "a\"b.bak"});
  // An old backup already stands under the chosen name, which is the case where a backup would
  // first move a file. The empty renames in ExpectRefusal and the count below show that it stayed
  // where it was.
  window.system.files[path] = "old backup";
  window.Start();
  window.view.Type(Control::cbbDatabase, "VENDAS");
  window.dialogs.answers = {Answer::kYes};
  window.dialogs.fileChoice = path;
  window.form->btnGerarClick();
  window.ExpectRefusal("O caminho do arquivo de backup não pode conter aspas duplas");
  EXPECT_EQ(window.system.files.count(path), 1u);
  EXPECT_TRUE(window.application.TerminationRequested());
}

TEST(ValueGate, SystemDatabasesAreRefusedBeforeAnyQuestion) {
  // The spellings carry spaces and mixed case: "  Master " has to be trimmed and compared without
  // regard to case to be recognised.
  for (const std::string name : {"  Master ", "TEMPDB", "msdb", "model"}) {
    for (const bool restore : {true, false}) {
      Window window;
      window.Start();
      window.view.Type(Control::cbbDatabase, name);
      // Answers and a file are supplied although none should be used. If the check came late, the
      // operation would go on through them and show up in the message count or the list of file
      // dialogs.
      window.dialogs.answers = {Answer::kYes, Answer::kYes};
      window.dialogs.fileChoice = NativePath({"b", "vendas.bak"});
      restore ? window.form->btnImportaClick() : window.form->btnBaseVaziaClick();
      window.ExpectRefusal("é uma base de sistema do servidor");
      EXPECT_EQ(window.dialogs.messages.size(), 1u) << name;
      EXPECT_TRUE(window.dialogs.fileDialogs.empty());
      // This refusal leaves the window open, so another name can be typed. Refusals that come
      // after the user has confirmed ask for termination instead.
      EXPECT_FALSE(window.application.TerminationRequested());
    }
  }
}

// After a warning or an error the name comes selected in the database box: a name typed at
// once replaces the refused one instead of being added to it.
TEST(ValueGate, AfterAWarningOrAnErrorTheRefusedNameIsSelected) {
  struct Case {
    const char* what;
    MessageKind kind;
    bool restore;
    bool unreadableBackup;
  };
  // The two cases reach the same final state by different ways: a value refused by the gate gives
  // a warning, a failed read on the server gives an error.
  for (const Case c : {Case{"a refused system database", MessageKind::kWarning, false, false},
                       Case{"a backup the server cannot read", MessageKind::kError, true, true}}) {
    Window window;
    // The error is put on the same query that otherwise answers with the logical names, so the
    // import fails at its first look into the backup.
    if (c.unreadableBackup)
      window.connection.errors[scripts::FileListQuery(1)] = "Not a backup";
    window.Start();
    // The focus starts on another control, so cbbDatabase cannot pass merely because Start left
    // the focus there.
    window.view.focus = Control::btnGerar;
    const std::string name = c.restore ? "LOJA2" : "MASTER";
    c.restore ? window.ClickImport(name, NativePath({"b", "vendas.bak"})) : window.ClickEmpty(name);
    ASSERT_FALSE(window.dialogs.messages.empty()) << c.what;
    EXPECT_EQ(window.dialogs.messages.back().kind, c.kind) << c.what;
    EXPECT_TRUE(window.view.HasFocus(Control::cbbDatabase)) << c.what;
    // One key tells a selection from a mere focus: with LOJA2 selected the box becomes "Z", while
    // with the caret at the end it would become "LOJA2Z".
    window.view.TypeKey(Control::cbbDatabase, "Z");
    EXPECT_EQ(window.view.Text(Control::cbbDatabase), "Z") << c.what;
  }
}

TEST(ValueGate, ACommandLineImportIntoMasterIsRefusedAndEnds) {
  Window window;
  window.dialogs.inputValue = "master";
  window.Start({"v.bak"});
  // The name was given as "master" and the message shows MASTER, so the fragment also fixes the
  // upper-case form the user sees. Started from the command line, the same refusal ends the
  // program, where the window's buttons leave it open.
  window.ExpectRefusal("A base MASTER é uma base de sistema");
  EXPECT_EQ(window.connection.fetches.size(), fakes::WindowFixture::kStartUpReads);
  EXPECT_TRUE(window.application.TerminationRequested());
}

// The ban on system databases covers the operations that replace or drop one. A backup only reads
// the database, so its script has to be written.
TEST(ValueGate, ASystemDatabaseCanStillBeBackedUp) {
  Window window;
  window.Start();
  window.view.Type(Control::cbbDatabase, "master");
  window.dialogs.answers = {Answer::kYes};
  window.dialogs.fileChoice = NativePath({"b", "master.bak"});
  window.form->btnGerarClick();
  EXPECT_EQ(window.system.writtenScripts.size(), 1u);
}

TEST(ValueGate, TheDropOfASystemDatabaseIsRefusedBeforeThePassword) {
  Window window;
  window.Start();
  window.view.Type(Control::cbbDatabase, " Master ");
  window.form->mnuDropDatabaseClick();
  EXPECT_FALSE(window.view.IsVisible(Control::pnlSenha));
  ASSERT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.dialogs.messages[0].kind, MessageKind::kWarning);

  // An ordinary name opens the password panel, then the name is changed while the panel is open.
  // The check made on opening is therefore not enough: it has to be repeated when the password is
  // confirmed.
  window.view.Type(Control::cbbDatabase, "VENDAS");
  window.form->mnuDropDatabaseClick();
  ASSERT_TRUE(window.view.IsVisible(Control::pnlSenha));
  window.view.SetText(Control::cbbDatabase, "TEMPDB");
  window.view.SetText(Control::edtSenha, "APAGAR");
  // Key down and key up are both sent, as a real press of Enter gives them.
  window.form->FormKeyDown(platform::Key::kEnter);
  window.form->FormKeyUp(platform::Key::kEnter);
  EXPECT_TRUE(window.connection.executes.empty());
  // With dropChecks still at 0 the password was not even looked at: the name is refused first,
  // whatever was typed in edtSenha.
  EXPECT_EQ(window.settings.dropChecks, 0);
  EXPECT_FALSE(window.view.IsVisible(Control::pnlSenha));
  EXPECT_EQ(window.dialogs.messages.back().kind, MessageKind::kWarning);
}

TEST(ValueGate, APasswordTheStatementCannotCarryIsRefusedWhenRead) {
  const std::string rule = "A senha do login VELMORA deve ter de 1 a 128 caracteres";
  const std::string keyword = "A senha do login VELMORA não pode ser uma palavra-chave";
  // All six passwords are between 1 and 128 characters long, so length refuses none of them. The
  // first four fail for a character (hyphen, semicolon, single quote, space), the last two for
  // being keywords, in whatever letter case.
  const std::pair<std::string, std::string> cases[] = {{"Senha-2024", rule}, {"abc;defgh", rule},
                                                       {"ab'cdefg", rule},   {"a b", rule},
                                                       {"NULL", keyword},    {"Default", keyword}};
  for (const auto& [password, refusal] : cases) {
    for (const bool restore : {true, false}) {
      Window window;
      window.settings.appLoginPassword = password;
      window.Start();
      restore ? window.ClickImport("LOJA3", NativePath({"b", "vendas.bak"}))
              : window.ClickEmpty("LOJA3");
      window.ExpectRefusal(refusal);
      // The refusal must describe the rule without repeating the password on the screen.
      EXPECT_EQ(window.dialogs.messages.back().text.find(password), std::string::npos);
      EXPECT_TRUE(window.application.TerminationRequested());
    }
  }
}

TEST(ValueGate, AnAccentedListedNameIsUsable) {
  Window window;
  // The listed name and the typed one differ in the case of the third letter alone. The question
  // below says the database already exists, so the two were matched without regard to case.
  window.ListDatabases({"Açaí"});
  window.Start();
  window.ClickImport("AçAí", NativePath({"b", "açaí.bak"}));
  EXPECT_EQ(window.dialogs.messages[0].text,
            "A base AçAí já existe, Deseja importar o backup?\rTodos os dados da base serão "
            "perdidos.");
  ASSERT_EQ(window.system.writtenScripts.size(), 1u);
  // The script carries the name as typed, AçAí, not as listed.
  EXPECT_NE(
      window.system.files.at(window.system.writtenScripts[0])
          .find("OSQL -E -d AçAí -Q \"IF USER_ID('VELMORA') IS NULL EXEC SP_ADDUSER \"VELMORA\"\""),
      std::string::npos);
}

// Code page 437 has Ç but not Ã. The message names Ã, the third letter, so Ç was let through and
// the refusal depends on the page in use, not on accents as such.
TEST(ValueGate, TheCodePageDecidesWhichLettersANameMayHold) {
  Window window;
  window.system.scriptCodePage = 437;
  window.Start();
  window.ClickEmpty("AÇÃO");
  window.ExpectRefusal("O nome da base de dados tem o caractere \"Ã\", que a página de código 437");
  EXPECT_EQ(window.dialogs.messages.size(), 1u);
}

TEST(ValueGate, AnUnsupportedCodePageIsAnErrorBeforeAnyQuestion) {
  Window window;
  // The page is one the gate has no table of letters for, so no name can be judged at all. That is
  // reported as an error about the machine, not as a warning about what was typed, and the window
  // stays open.
  window.system.scriptCodePage = 65001;
  window.Start();
  window.view.Type(Control::cbbDatabase, "VENDAS");
  window.dialogs.answers = {Answer::kYes};
  window.form->btnGerarClick();
  ASSERT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.dialogs.messages[0].kind, MessageKind::kError);
  EXPECT_NE(window.dialogs.messages[0].text.find("65001"), std::string::npos);
  EXPECT_TRUE(window.system.writtenScripts.empty());
  EXPECT_FALSE(window.application.TerminationRequested());
}

}  // namespace
