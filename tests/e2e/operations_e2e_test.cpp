// SPDX-License-Identifier: MIT
// Whole operations: the window's rules write a real script, utilbd-cmd runs it with utilbd-osql
// against a fresh stand-in instance, and the server is checked afterwards.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "common/text.h"
#include "e2e_support.h"
#include "fake_application.h"
#include "fake_dialogs.h"
#include "fake_settings.h"
#include "fake_view.h"
#include "platform/local/engine/local_server.h"
#include "platform/local/local_connection.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_payload.h"
#include "platform/local/storage/instance.h"
#include "platform/os/utf8_path.h"
#include "program_run.h"
#include "shell/frm_util_bd.h"

namespace {

namespace fs = std::filesystem;

using platform::Answer;
using platform::Control;
using platform::Key;
using platform::os::Utf8String;

// Drives the form through whole backups, restores, creations and drops, then checks the catalogue,
// the payloads and the files left behind. The fixture gives each test its own temporary folder,
// and most helpers start a new ProgramRun on it, set the name and the answers, and call the click
// handler. Successive helpers therefore pass state on only through the disk. The usual path is to
// create a database, write a payload as a marker, back it up, restore it and read the marker back.
const std::set<std::string> kSevenRoles = {"DB_OWNER",         "DB_DATAREADER",    "DB_DATAWRITER",
                                           "DB_ACCESSADMIN",   "DB_SECURITYADMIN", "DB_DDLADMIN",
                                           "DB_BACKUPOPERATOR"};

using e2e::ProgramRun;

class OperationsEndToEnd : public ::testing::Test {
 protected:
  OperationsEndToEnd()
      : instance(fs::path(folder.path().toStdString()) / "instance"),
        program(fs::path(folder.path().toStdString()) / "app"),
        backups(fs::path(folder.path().toStdString()) / "copias") {
    // Only the program's and the backups' folders are made here; for the instance just the path is
    // set.
    fs::create_directories(program);
    fs::create_directories(backups);
  }

  // Starts the program at once and without arguments. A test that has to set something before
  // Start builds its own ProgramRun.
  std::unique_ptr<ProgramRun> Run() {
    auto run = std::make_unique<ProgramRun>(program, instance);
    run->Start();
    return run;
  }

  void Backup(const std::string& name, const fs::path& file) {
    auto run = Run();
    run->view.Type(Control::cbbDatabase, name);
    // The answer and the file are set before the click, because the handler asks for them while it
    // runs.
    run->dialogs.answers = {Answer::kYes};
    run->dialogs.fileChoice = Utf8String(file);
    run->form->btnGerarClick();
    // An ASSERT that fails in a helper ends only the helper; the calling test goes on.
    ASSERT_EQ(run->system.launched.size(), 1u) << run->system.output;
    ASSERT_EQ(run->system.exitCode, 0) << run->system.output;
  }

  void CreateEmpty(const std::string& name) {
    auto run = Run();
    run->view.Type(Control::cbbDatabase, name);
    run->dialogs.answers = {Answer::kYes};
    run->form->btnBaseVaziaClick();
    ASSERT_EQ(run->system.launched.size(), 1u) << run->system.output;
  }

  // A database of the application, with its login, holding the payload.
  void CreateApplicationDatabase(const std::string& name, const std::string& payload) {
    CreateEmpty(name);
    // Written straight into the instance, not through the program, so finding it later shows which
    // data a restore brought in.
    platform::local::WriteDatabasePayload(instance, name, payload);
  }

  // Checks only that one script was launched; whether the database arrived is for the calling test
  // to check.
  void Restore(const std::string& name, const fs::path& file) {
    auto run = Run();
    run->view.Type(Control::cbbDatabase, name);
    run->dialogs.answers = {Answer::kYes};
    run->dialogs.fileChoice = Utf8String(file);
    run->form->btnImportaClick();
    ASSERT_EQ(run->system.launched.size(), 1u) << run->system.output;
  }

  void ExpectApplicationLogin(const std::string& database) {
    platform::local::Catalogue catalogue(instance);
    const auto login = catalogue.FindLogin("VELMORA");
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(common::UpperCase(login->language), "BRAZILIAN");
    const auto user = catalogue.FindUser(database, "VELMORA");
    ASSERT_TRUE(user.has_value()) << database;
    // A user with the right name but another sid would not be tied to this login.
    EXPECT_EQ(user->loginSid, login->sid) << "the user belongs to the login";
    std::set<std::string> roles;
    for (const auto& member : catalogue.RoleMembers(database)) {
      // Both names are put in upper case, so the spelling the server stores does not matter.
      if (common::UpperCase(member.member) == "VELMORA") {
        roles.insert(common::UpperCase(member.role));
      }
    }
    // Compared as whole sets: a role too many fails as a missing one does.
    EXPECT_EQ(roles, kSevenRoles);
    platform::local::LocalServer server(instance);
    // The catalogue's rows do not show which password was set, so a login is tried with it.
    EXPECT_NO_THROW(server.CheckLogin("VELMORA", "Segredo1"));
  }

  // A database whose logical file names were chosen by whoever made it: the server's own
  // database, its record given other names.
  void CreateDatabaseWithLogicalNames(const std::string& name, const std::string& data,
                                      const std::string& log) {
    CreateEmpty(name);
    e2e::GiveLogicalNames(instance, name, data, log);
  }

  // Restores the file through the command line; the restore is expected to be refused.
  void ExpectCommandLineImportRefused(const std::string& name, const fs::path& file,
                                      const std::string& refusal) {
    ProgramRun run(program, instance);
    // Set before Start, because with a file as its argument the program carries out the whole
    // import inside that call.
    run.dialogs.inputValue = name;
    run.Start({Utf8String(file)});
    EXPECT_TRUE(run.application.TerminationRequested());
    ASSERT_EQ(run.dialogs.messages.size(), 1u) << file;
    EXPECT_EQ(run.dialogs.messages[0].kind, platform::MessageKind::kWarning);
    EXPECT_NE(run.dialogs.messages[0].text.find(refusal), std::string::npos)
        << run.dialogs.messages[0].text;
    // Shows that the refusal came before the script was written. It holds only if no earlier
    // restore in the same test has left this file behind.
    EXPECT_FALSE(fs::exists(program / "ImportaBase.bat"));
    EXPECT_TRUE(run.system.launched.empty());
  }

  bool Exists(const std::string& database) {
    // Opens the catalogue anew on each call, so it sees what the last script changed.
    return platform::local::Catalogue(instance).FindDatabase(database).has_value();
  }

  // Declared before the paths, whose initialisers read it: members are built in this order.
  QTemporaryDir folder;
  fs::path instance;
  fs::path program;
  fs::path backups;
};

TEST_F(OperationsEndToEnd, BackupThenRestoreIntoANewNameGivesBackThePayload) {
  CreateApplicationDatabase("ORIGEM", "pedidos de março: 42");

  // Given without an extension on purpose, as the next check shows.
  Backup("ORIGEM", backups / "ORIGEM");
  ASSERT_TRUE(fs::exists(backups / "ORIGEM.bak")) << "the .bak extension is added";
  EXPECT_TRUE(fs::exists(program / "GeraCpa.bat"));

  Restore("LOJA2", backups / "ORIGEM.bak");
  ASSERT_TRUE(Exists("LOJA2"));
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, "LOJA2"), "pedidos de março: 42");
  const auto data =
      platform::local::ProgramFilesFolder(instance) / "Microsoft SQL Server" / "MSSQL" / "Data";
  EXPECT_TRUE(fs::exists(data / "LOJA2.mdf"));
  // The two extensions differ in case, which matters where file names are case-sensitive.
  EXPECT_TRUE(fs::exists(data / "LOJA2.LDF"));
  ExpectApplicationLogin("LOJA2");
  // A restore under another name must leave the source database as it was.
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, "ORIGEM"), "pedidos de março: 42");
}

// The restore moves the files into the folder under the program-files folder where the server
// keeps them there, and into the server's own folder when the value is missing or names another
// folder; never into a guessed one.
TEST_F(OperationsEndToEnd, TheRestoreMovesIntoTheServersFolderWhateverTheProgramFilesValue) {
  CreateApplicationDatabase("ORIGEM", "estoque de abril");
  Backup("ORIGEM", backups / "o.bak");
  const fs::path data = platform::local::DataFolder(instance);
  // As the server names it: with the system's own separators.
  const std::string serverData = Utf8String(fs::path(data).make_preferred());
  const std::string programFiles = Utf8String(platform::local::ProgramFilesFolder(instance));
  struct Case {
    const char* what;
    std::string programFilesDir;
    std::string target;  // the data file's MOVE target, as the script names it
  };
  // The targets hold the names LOJA1 to LOJA3, which the loop forms from its counter, so a row
  // that is moved or added needs its number adjusted.
  const Case cases[] = {
      {"present", programFiles, programFiles + "\\Microsoft SQL Server\\MSSQL\\Data\\LOJA1.mdf"},
      {"missing", "", serverData + "\\LOJA2.mdf"},
      {"elsewhere", Utf8String(fs::path(folder.path().toStdString()) / "Outros Programas"),
       serverData + "\\LOJA3.mdf"},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string name = "LOJA" + std::to_string(++number);
    ProgramRun run(program, instance);
    // Has to be in place before Start, which is why this test does not use Run or Restore.
    run.system.programFilesDir = c.programFilesDir;
    run.Start();
    run.view.Type(Control::cbbDatabase, name);
    run.dialogs.answers = {Answer::kYes};
    run.dialogs.fileChoice = Utf8String(backups / "o.bak");
    run.form->btnImportaClick();
    ASSERT_EQ(run.system.launched.size(), 1u) << c.what;
    std::ifstream script(program / "ImportaBase.bat", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(script)),
                           std::istreambuf_iterator<char>());
    // The quotes on both sides make the whole path match, not just its beginning.
    EXPECT_NE(text.find("TO '" + c.target + "'"), std::string::npos) << c.what << "\n" << text;
    ASSERT_TRUE(Exists(name)) << c.what << "\n" << run.system.output;
    EXPECT_EQ(platform::local::ReadDatabasePayload(instance, name), "estoque de abril");
    // All three rows end in the same folder on disk, however the script spelled it.
    EXPECT_TRUE(fs::exists(data / (name + ".mdf"))) << c.what;
    EXPECT_TRUE(fs::exists(data / (name + ".LDF"))) << c.what;
  }
}

TEST_F(OperationsEndToEnd, RestoreOverAnExistingDatabaseReplacesIt) {
  CreateApplicationDatabase("ORIGEM", "versão antiga");
  Backup("ORIGEM", backups / "v.bak");
  // Changed after the backup: if the restore did nothing, the new text would still be there.
  platform::local::WriteDatabasePayload(instance, "ORIGEM", "versão nova");
  Restore("ORIGEM", backups / "v.bak");
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, "ORIGEM"), "versão antiga");
  ExpectApplicationLogin("ORIGEM");
}

TEST_F(OperationsEndToEnd, ASecondBackupToTheSameFileSetsTheFirstAside) {
  // Vendas is not created by this test but belongs to a fresh instance, and this connection is the
  // first thing to touch the instance.
  platform::local::LocalConnection(instance).Open("Data Source=.");
  platform::local::WriteDatabasePayload(instance, "Vendas", "primeira");
  Backup("VENDAS", backups / "v.bak");
  platform::local::WriteDatabasePayload(instance, "Vendas", "segunda");
  Backup("VENDAS", backups / "v.bak");

  std::vector<fs::path> setAside;
  for (const auto& entry : fs::directory_iterator(backups)) {
    // A match at position 0 means that the name begins with "Old_".
    if (entry.path().filename().string().rfind("Old_", 0) == 0) setAside.push_back(entry.path());
  }
  ASSERT_EQ(setAside.size(), 1u);
  // Skips "Old_" and the 19 characters after it, 4 + 19 = 23; what is left must be the old name
  // behind an underscore.
  EXPECT_EQ(setAside[0].filename().string().substr(23), "_v.bak");

  Restore("NOVA", backups / "v.bak");
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, "NOVA"), "segunda")
      << "the new file holds only the new backup";
  // Restoring the renamed file as well shows that the first backup was moved and not overwritten.
  Restore("ANTIGA", setAside[0]);
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, "ANTIGA"), "primeira");
}

TEST_F(OperationsEndToEnd, AnEmptyDatabaseGetsTheApplicationLogin) {
  auto run = Run();
  run->view.Type(Control::cbbDatabase, "NOVA");
  run->dialogs.answers = {Answer::kYes};
  run->form->btnBaseVaziaClick();
  ASSERT_EQ(run->system.launched.size(), 1u);
  EXPECT_TRUE(run->application.TerminationRequested());
  ASSERT_TRUE(Exists("NOVA")) << run->system.output;
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, "NOVA"), "");
  ExpectApplicationLogin("NOVA");
  // The password that has just been used to log in must not show in the script's output.
  EXPECT_EQ(run->system.output.find("Segredo1"), std::string::npos);
}

TEST_F(OperationsEndToEnd, TheSaLoginRunsTheScriptWithItsPassword) {
  // Present only while the program starts on the fresh instance. The program's own copy of the
  // password is set separately below.
  qputenv("UTILBD_SA_PASSWORD", "S4-senha");
  auto run = Run();
  qunsetenv("UTILBD_SA_PASSWORD");
  run->settings.saPassword = "S4-senha";
  run->view.Pick(Control::cbbLogin, 1);
  // The change has to be passed on after the pick: this call is what turns row 1 into the SA
  // options.
  run->form->cbbLoginChange();
  run->view.Type(Control::cbbDatabase, "NOVA");
  run->dialogs.answers = {Answer::kYes};
  run->form->btnBaseVaziaClick();
  ASSERT_TRUE(Exists("NOVA")) << run->system.output;
  std::ifstream script(program / "GeraBaseVazia.bat", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(script)), {});
  // The script stays on disk, so it may name the login but must not hold the password.
  EXPECT_EQ(text.find("S4-senha"), std::string::npos);
  EXPECT_NE(text.find("OSQL -USA -Q"), std::string::npos);
}

TEST_F(OperationsEndToEnd, TheSaLoginWithAnExplicitlyEmptyPasswordRunsTheScript) {
  // A fresh stand-in's SA has an empty password, as a server installed without one.
  auto run = Run();
  run->settings.saPassword = "";
  run->view.Pick(Control::cbbLogin, 1);
  run->form->cbbLoginChange();
  run->view.Type(Control::cbbDatabase, "NOVA");
  run->dialogs.answers = {Answer::kYes};
  run->form->btnBaseVaziaClick();
  ASSERT_EQ(run->system.launched.size(), 1u);
  EXPECT_EQ(run->system.output.find("Login failed"), std::string::npos) << run->system.output;
  ASSERT_TRUE(Exists("NOVA")) << run->system.output;
  ExpectApplicationLogin("NOVA");
}

TEST_F(OperationsEndToEnd, CommandLineImportRestoresIntoTheTypedName) {
  CreateApplicationDatabase("ORIGEM", "itens");
  Backup("ORIGEM", backups / "estoque.bak");

  ProgramRun run(program, instance);
  run.dialogs.inputValue = "loja_3";
  run.Start({(backups / "estoque.bak").string()});
  EXPECT_TRUE(run.application.TerminationRequested());
  // The file came from the argument and the name from the input box, so the import ends with no
  // window and no message.
  EXPECT_FALSE(run.view.showing);
  EXPECT_TRUE(run.dialogs.messages.empty());
  ASSERT_TRUE(fs::exists(program / "ImportaBase.bat"));
  // Typed as "loja_3", the name is looked up here in upper case.
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, "LOJA_3"), "itens");
  ExpectApplicationLogin("LOJA_3");
}

TEST_F(OperationsEndToEnd, TheDefaultDatabaseAndTheDropRunOnTheServer) {
  CreateEmpty("NOVA");
  auto run = Run();
  // The picks below go by position, so the order is asserted first: 0 is ESTOQUE, 1 is NOVA and 2
  // is VENDAS.
  ASSERT_EQ(run->view[Control::cbbDatabase].items,
            (std::vector<std::string>{"ESTOQUE", "NOVA", "VENDAS"}));
  run->view.Pick(Control::cbbDatabase, 0);
  run->dialogs.answers = {Answer::kYes};
  run->form->mnuSetDefaultDatabaseClick();
  EXPECT_EQ(platform::local::Catalogue(instance).FindLogin("VELMORA")->defaultDatabase, "estoque");

  run->view.Pick(Control::cbbDatabase, 1);
  run->form->mnuDropDatabaseClick();
  // Lower case is accepted because the panel puts the typed text in upper case before comparing.
  run->view.SetText(Control::edtSenha, "apagar");
  // Both events are needed: the press notes that the password box had the focus, and only then
  // does the release drop.
  run->form->FormKeyDown(Key::kEnter);
  run->form->FormKeyUp(Key::kEnter);
  EXPECT_FALSE(Exists("NOVA"));
  EXPECT_EQ(run->view[Control::cbbDatabase].items, (std::vector<std::string>{"ESTOQUE", "VENDAS"}));
  EXPECT_EQ(run->dialogs.messages.back().text, "Database apagado com sucesso.");

  // The bracket would end a quoted name and let the rest run as a second statement. Taken as one
  // name, it matches no database.
  run->view.Type(Control::cbbDatabase, "NADA]; DROP DATABASE VENDAS --");
  run->form->mnuDropDatabaseClick();
  run->view.SetText(Control::edtSenha, "APAGAR");
  run->form->FormKeyDown(Key::kEnter);
  run->form->FormKeyUp(Key::kEnter);
  EXPECT_TRUE(Exists("Vendas"));
  EXPECT_EQ(run->dialogs.messages.back().kind, platform::MessageKind::kError);
  // The error leaves the drop before Close is reached, so the panel is still open.
  EXPECT_TRUE(run->view.IsVisible(Control::pnlSenha));
}

TEST_F(OperationsEndToEnd, ACraftedBackupCannotPutCommandsIntoTheRestoreScript) {
  struct Crafted {
    std::string data;
    std::string log;
    std::string refusal;
  };
  // One name uses a line break to start a new line in the script, the other a double quote to end
  // its argument and an ampersand to add a command.
  const Crafted crafted[] = {
      {"Vendas_Data\nOSQL -E -Q \"DROP DATABASE VENDAS\"\nREM ", "Vendas_Log",
       "O nome lógico do arquivo de dados do backup não pode conter quebras de linha"},
      {"Vendas_Data", "x\" & OSQL -E -Q \"DROP DATABASE VENDAS\" & \"",
       "O nome lógico do arquivo de log do backup não pode conter aspas duplas"},
  };
  int made = 0;
  for (const auto& c : crafted) {
    const std::string name = "PRESENTE" + std::to_string(++made);
    CreateDatabaseWithLogicalNames(name, c.data, c.log);
    // The backup itself goes through with such names; it is the import that has to refuse them.
    Backup(name, backups / (name + ".bak"));
    ExpectCommandLineImportRefused("LOJA3", backups / (name + ".bak"), c.refusal);
  }
  EXPECT_TRUE(Exists("VENDAS"));
  EXPECT_FALSE(Exists("LOJA3"));
}

TEST_F(OperationsEndToEnd, AFileNameOrATargetTheScriptsCannotCarryIsRefused) {
  CreateApplicationDatabase("ORIGEM", "itens");
  Backup("ORIGEM", backups / "bom.bak");
  // Windows file names cannot hold line breaks.
#ifndef _WIN32
  const fs::path renamed = backups / "bom\nOSQL -E -Q \"DROP DATABASE VENDAS\"\nREM .bak";
  // Copied outside the program, so the odd name meets only the import's check and not the
  // backup's.
  fs::copy_file(backups / "bom.bak", renamed);
  ExpectCommandLineImportRefused("LOJA3", renamed, "O caminho do arquivo de backup não pode");
#endif
  // The file is a sound one, so the target's name is the only reason left to refuse.
  ExpectCommandLineImportRefused("master", backups / "bom.bak", "é uma base de sistema");
  EXPECT_TRUE(Exists("VENDAS"));
  EXPECT_FALSE(Exists("LOJA3"));
  // A restore over master would have brought in the record of another database.
  EXPECT_EQ(platform::local::Catalogue(instance).FindDatabase("master")->dataLogicalName, "master");
}

TEST_F(OperationsEndToEnd, AccentedFoldersAndNamesReachTheServerExactly) {
  CreateApplicationDatabase("ORIGEM", "pão de açúcar");
  // The u8 literals reach the path as UTF-8, whatever the system's own encoding is.
  const fs::path desktop = backups / u8"Cópias" / u8"Área de Trabalho";
  fs::create_directories(desktop);
  Backup("ORIGEM", desktop / u8"cópia.bak");
  ASSERT_TRUE(fs::exists(desktop / u8"cópia.bak"));
  std::ifstream script(program / "GeraCpa.bat", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(script)), {});
  const std::string separator(1, fs::path::preferred_separator);
  // In code page 850 "ó" is the single byte A2 and "Á" is B5, where UTF-8 would take two bytes for
  // each. Every escape here is followed by a letter that is not a hexadecimal digit, so it ends
  // where it should.
  EXPECT_NE(
      bytes.find("C\xA2pias" + separator + "\xB5rea de Trabalho" + separator + "c\xA2pia.bak"),
      std::string::npos)
      << "written in the console code page 850";

  // The database's name is accented too, so the return trip covers the name as well as the path.
  Restore("AÇAÍ", desktop / u8"cópia.bak");
  ASSERT_TRUE(Exists("AÇAÍ"));
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, "AÇAÍ"), "pão de açúcar");
  ExpectApplicationLogin("AÇAÍ");
}

TEST_F(OperationsEndToEnd, SignsInAPathReachTheServerExactly) {
  CreateApplicationDatabase("ORIGEM", "itens");
  // Percent, ampersand, caret and exclamation mark can all have a meaning in a batch file, and the
  // apostrophe would end a string in SQL.
  const fs::path odd = backups / u8"100% & ^ ! d'Ávila (cópia)";
  fs::create_directories(odd);
  // Left unescaped, %PATH% would be replaced by the variable's value and the backup would land
  // under another name.
  Backup("ORIGEM", odd / "x%PATH%!a!.bak");
  ASSERT_TRUE(fs::exists(odd / "x%PATH%!a!.bak"));
  Restore("SINAIS", odd / "x%PATH%!a!.bak");
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, "SINAIS"), "itens");
}

}  // namespace
