// SPDX-License-Identifier: MIT
#include "scripts/create_empty_database.h"

#include <gtest/gtest.h>

#include "script_text.h"
#include "window_fixture.h"

namespace {

using fakes::NativePath;
using platform::Answer;
using platform::Control;

// Checks the button that creates an empty database: its questions, the script it writes and the
// environment it launches the script with. The constructor starts the window, Click types a name
// and presses the button, and the fakes record what came of it. A launched script ends the
// program, while a refused name or a "no" leaves it open with nothing written.
class CreateEmptyDatabaseTest : public ::testing::Test {
 protected:
  CreateEmptyDatabaseTest() { window.Start(); }

  // The answers are queued before the click, because the handler asks its questions while it runs.
  void Click(const std::string& name, std::deque<Answer> answers) {
    window.view.Type(Control::cbbDatabase, name);
    window.dialogs.answers = std::move(answers);
    window.form->btnBaseVaziaClick();
  }

  fakes::WindowFixture window;
};

TEST_F(CreateEmptyDatabaseTest, WritesAndLaunchesTheScript) {
  window.settings.saPassword = "pw";
  window.view.Pick(Control::cbbLogin, 1);
  window.form->cbbLoginChange();
  // The blanks around the name show up in the question, but the statements below carry NOVA
  // without them.
  Click(" NOVA ", {Answer::kYes});
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"Deseja gerar uma base vazia com o nome  NOVA ?"});
  // Both guards stand before the DROP, so a run without the variables jumps to the label at the
  // end and leaves the database alone.
  std::string expected =
      "@IF NOT DEFINED UTILBD_LOGIN_PASSWORD GOTO FORA_DO_PROGRAMA\r\n"
      "@IF NOT DEFINED UTILBD_SA_PASSWORD_GIVEN GOTO FORA_DO_PROGRAMA\r\n";
  const std::string login = "OSQL -USA";
  expected += login + " -Q \"DROP DATABASE NOVA\"\r\n";
  expected += login + " -Q \"CREATE DATABASE NOVA\"\r\n";
  // The leading "@" keeps the interpreter from echoing this line, which would show the password
  // once the variable is expanded.
  expected += "@" + login +
              " -Q \"SP_ADDLOGIN \"VELMORA\", \"%UTILBD_LOGIN_PASSWORD%\", \"NOVA\", "
              "\"BRAZILIAN\"\"\r\n";
  expected += login + " -d NOVA -Q \"SP_ADDUSER \"VELMORA\"\"\r\n";
  for (const char* role : {"DB_OWNER", "DB_DATAREADER", "DB_DATAWRITER", "DB_ACCESSADMIN",
                           "DB_SECURITYADMIN", "DB_DDLADMIN", "DB_BACKUPOPERATOR"}) {
    expected += login + " -d NOVA -Q \"SP_ADDROLEMEMBER \"" + role + "\", \"VELMORA\"\"\r\n";
  }
  // The jump to :EOF keeps a normal run from falling into the message meant for a run outside the
  // program.
  expected +=
      "PAUSE\r\n@GOTO :EOF\r\n:FORA_DO_PROGRAMA\r\n@ECHO Este script deve ser executado pelo "
      "programa utilbd, que lhe passa as senhas; nada foi alterado.\r\nPAUSE\r\n";
  EXPECT_EQ(window.system.files.at(NativePath({"opt", "utilbd", "GeraBaseVazia.bat"})), expected);
  ASSERT_EQ(window.system.launches.size(), 1u);
  // The passwords reach the script only through these variables. OSQL reads OSQLPASSWORD by
  // itself, and the other two are the ones the guards test.
  EXPECT_EQ(window.system.launches[0].environment,
            (platform::Environment{{"OSQLPASSWORD", "pw"},
                                   {"UTILBD_SA_PASSWORD_GIVEN", "1"},
                                   {"UTILBD_LOGIN_PASSWORD", "Segredo1"}}));
  EXPECT_TRUE(window.application.TerminationRequested());
}

TEST_F(CreateEmptyDatabaseTest, AListedNameAsksOnlyTheWarning) {
  // A single "yes" is enough: for an existing name the warning about losing its data takes the
  // place of the ordinary question.
  Click("ESTOQUE", {Answer::kYes});
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"A base ESTOQUE já existe, Deseja continuar a operação?\r"
                                     "Todos os dados da base serão perdidos."});
  EXPECT_EQ(window.system.writtenScripts.size(), 1u);
}

TEST_F(CreateEmptyDatabaseTest, AnsweringNoToEitherQuestionWritesNothing) {
  // One name for each question: ESTOQUE is listed and meets the warning, NOVA is new and meets the
  // confirmation.
  for (const std::string name : {"ESTOQUE", "NOVA"}) {
    fakes::WindowFixture fresh;
    fresh.Start();
    fresh.view.Type(Control::cbbDatabase, name);
    fresh.dialogs.answers = {Answer::kNo};
    fresh.form->btnBaseVaziaClick();
    EXPECT_EQ(fresh.dialogs.messages.size(), 1u);
    EXPECT_TRUE(fresh.system.writtenScripts.empty());
    EXPECT_FALSE(fresh.application.TerminationRequested());
  }
}

TEST_F(CreateEmptyDatabaseTest, ANameAScriptCannotCarryIsRefused) {
  // A "yes" is ready, yet the one message is a warning: the name is checked before anything is
  // asked. The semicolon and blank would otherwise end up inside a statement.
  Click("NOVA; DROP", {Answer::kYes});
  ASSERT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.dialogs.messages[0].kind, platform::MessageKind::kWarning);
  EXPECT_TRUE(window.system.writtenScripts.empty());
  EXPECT_FALSE(window.application.TerminationRequested());
}

}  // namespace
