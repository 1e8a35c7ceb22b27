// SPDX-License-Identifier: MIT
#include "scripts/import_backup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/server_facts.h"
#include "script_text.h"
#include "window_fixture.h"

namespace {

using fakes::NativePath;
using fakes::ScriptText;
using platform::Answer;
using platform::Control;
using platform::MessageKind;

const std::string kFileList = scripts::FileListQuery(1);

platform::RowSet FileList(const std::vector<std::string>& logicalNames) {
  return fakes::FakeConnection::FileList(logicalNames);
}

class ImportBackupTest : public ::testing::Test {
 protected:
  ImportBackupTest() {
    window.connection.results[kFileList] = FileList({"Vendas_Data", "Vendas_Log"});
  }

  void Click(const std::string& name, std::deque<Answer> answers,
             std::optional<std::string> chosen = NativePath({"b", "vendas.bak"})) {
    window.view.Type(Control::cbbDatabase, name);
    window.dialogs.answers = std::move(answers);
    window.dialogs.fileChoice = std::move(chosen);
    window.form->btnImportaClick();
  }

  std::string Script() const {
    return window.system.files.at(NativePath({"opt", "utilbd", "ImportaBase.bat"}));
  }

  fakes::WindowFixture window;
};

std::vector<std::string> DatabaseAndLoginLines(const std::string& name) {
  std::vector<std::string> lines = {
      "OSQL -E -Q \"DROP DATABASE " + name + "\"",
      "OSQL -E -Q \"CREATE DATABASE " + name + "\"",
      "@OSQL -E -Q \"SP_ADDLOGIN \"VELMORA\", \"%UTILBD_LOGIN_PASSWORD%\", \"" + name +
          "\", \"BRAZILIAN\"\"",
      "OSQL -E -d " + name + " -Q \"SP_ADDUSER \"VELMORA\"\"",
  };
  for (const char* role : {"DB_OWNER", "DB_DATAREADER", "DB_DATAWRITER", "DB_ACCESSADMIN",
                           "DB_SECURITYADMIN", "DB_DDLADMIN", "DB_BACKUPOPERATOR"}) {
    lines.push_back("OSQL -E -d " + name + " -Q \"SP_ADDROLEMEMBER \"" + role +
                    "\", \"VELMORA\"\"");
  }
  return lines;
}

// The backup is verified before anything is dropped; a script run on its own stops at once.
TEST_F(ImportBackupTest, WritesAndLaunchesTheRestoreScript) {
  window.Start();
  Click("LOJA2", {Answer::kYes});
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"Deseja importar o backup da base LOJA2?"});
  ASSERT_EQ(window.connection.fetches.size(), fakes::WindowFixture::kStartUpReads + 1);
  EXPECT_EQ(window.connection.fetches.back().statement, kFileList);
  EXPECT_EQ(window.connection.fetches.back().parameters,
            (platform::Parameters{{"P_CAMINHO_BASE", NativePath({"b", "vendas.bak"})}}));
  std::string expected = ScriptText({
      "@IF NOT DEFINED UTILBD_LOGIN_PASSWORD GOTO FORA_DO_PROGRAMA",
      "OSQL -E -b -Q \"RESTORE VERIFYONLY FROM DISK = '" + NativePath({"b", "vendas.bak"}) + "'\"",
      "IF ERRORLEVEL 1 GOTO BACKUP_NAO_VERIFICADO",
  });
  for (const auto& line : DatabaseAndLoginLines("LOJA2")) expected += line + "\r\n";
  expected += ScriptText({
      "OSQL -E -Q \"RESTORE DATABASE LOJA2 FROM DISK = '" + NativePath({"b", "vendas.bak"}) +
          "' WITH MOVE 'Vendas_Data' TO 'C:\\Program Files\\Microsoft SQL "
          "Server\\MSSQL\\Data\\LOJA2.mdf', MOVE 'Vendas_Log' TO 'C:\\Program Files\\Microsoft "
          "SQL Server\\MSSQL\\Data\\LOJA2.LDF',REPLACE\"",
      "OSQL -E -d LOJA2 -Q \"sp_change_users_login 'Update_One', 'VELMORA', 'VELMORA'\"",
      "PAUSE",
      "@GOTO :EOF",
      ":BACKUP_NAO_VERIFICADO",
      "@ECHO Falha ao verificar o backup: a base LOJA2 foi mantida como estava.",
      "PAUSE",
      "@GOTO :EOF",
      ":FORA_DO_PROGRAMA",
      "@ECHO Este script deve ser executado pelo programa utilbd, que lhe passa as senhas; nada "
      "foi alterado.",
      "PAUSE",
  });
  EXPECT_EQ(Script(), expected);
  ASSERT_EQ(window.system.launches.size(), 1u);
  EXPECT_EQ(window.system.launches[0].environment,
            (platform::Environment{{"UTILBD_LOGIN_PASSWORD", "Segredo1"}}));
  EXPECT_EQ(expected.find("Segredo1"), std::string::npos);
  EXPECT_TRUE(window.application.TerminationRequested());
}

TEST_F(ImportBackupTest, TheOpenDialogsSettings) {
  window.Start();
  Click("LOJA2", {Answer::kYes}, std::nullopt);
  ASSERT_EQ(window.dialogs.fileDialogs.size(), 1u);
  const auto& settings = window.dialogs.fileDialogs[0];
  EXPECT_EQ(settings.title, "Selecione um aquivo");
  EXPECT_EQ(settings.filterDescription, "Backup File");
  EXPECT_EQ(settings.filterPattern, "*.bak");
  EXPECT_EQ(settings.defaultExtension, "*.bak");
  EXPECT_EQ(settings.initialFolder, "");
  EXPECT_EQ(window.connection.fetches.size(), fakes::WindowFixture::kStartUpReads)
      << "cancelled: the backup is not read";
  EXPECT_TRUE(window.system.writtenScripts.empty());
  EXPECT_TRUE(window.application.TerminationRequested());
}

TEST_F(ImportBackupTest, AListedNameAsksOnlyTheWarningWhateverItsCase) {
  window.Start();
  window.ListDatabases({"Vendas"});
  Click("VENDAS", {Answer::kNo});
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"A base VENDAS já existe, Deseja importar o backup?\r"
                                     "Todos os dados da base serão perdidos."});
  EXPECT_TRUE(window.dialogs.fileDialogs.empty());
  EXPECT_TRUE(window.system.writtenScripts.empty());
  EXPECT_FALSE(window.application.TerminationRequested());
}

TEST_F(ImportBackupTest, AWarnedYesGoesStraightToTheDialog) {
  window.Start();
  Click("vendas", {Answer::kYes});
  EXPECT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.dialogs.fileDialogs.size(), 1u);
  EXPECT_NE(Script().find("RESTORE DATABASE vendas FROM"), std::string::npos);
}

TEST_F(ImportBackupTest, AnsweringNoToThePlainQuestionGoesOn) {
  window.Start();
  Click("NOVA", {Answer::kNo});
  EXPECT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_TRUE(window.dialogs.fileDialogs.empty());
  EXPECT_FALSE(window.application.TerminationRequested());
}

// Each list would make the restore fail after the database was dropped.
TEST_F(ImportBackupTest, AFileListARestoreCannotTakeIsRefused) {
  const auto withColumn = [](platform::RowSet rows, const std::string& column,
                             std::vector<std::string> values) {
    const auto at =
        std::find(rows.columns.begin(), rows.columns.end(), column) - rows.columns.begin();
    for (std::size_t row = 0; row < values.size(); ++row) rows.rows[row][at] = values[row];
    return rows;
  };
  const auto sound = FileList({"A_Data", "A_Log"});
  const std::string kind = "exatamente um arquivo de dados e um de log";
  const std::string types = "um de dados (tipo D) e um de log (tipo L)";
  const std::string sizes = "não é um número válido";
  const std::pair<platform::RowSet, std::string> cases[] = {
      {FileList({}), kind + ", e lista 0 arquivos."},
      {FileList({"Only_Data"}), kind + ", e lista 1 arquivo."},
      {FileList({"A_Data", "A_Log", "A_Extra"}), kind + ", e lista 3 arquivos."},
      {withColumn(sound, "Type", {"D", "D"}), types},
      {withColumn(sound, "Type", {"L", "F"}), types},
      {withColumn(sound, "Type", {"d", "l"}), types},
      {FileList({"Vendas", "VENDAS"}), "o mesmo nome lógico"},
      {FileList({"Ação", "AÇÃO"}), "o mesmo nome lógico"},
      {withColumn(sound, "Size", {"-1", "0"}), sizes},
      {withColumn(sound, "Size", {"1.5", "0"}), sizes},
      {withColumn(sound, "Size", {"", "0"}), sizes},
      {withColumn(sound, "Size", {"1", "18446744073709551616"}), sizes},
      {withColumn(sound, "Size", {"9223372036854775808", "0"}), "somam mais do que o servidor"},
      // Rounded up to whole chunks, these two would wrap past 2^64 to a few kilobytes.
      {withColumn(sound, "Size", {"9223372036854775807", "9223231300440166393"}),
       "somam mais do que o servidor"},
      {FileList({std::string(129, 'D'), "A_Log"}),
       "O nome lógico do arquivo de dados do backup deve ter de 1 a 128 caracteres."},
      {FileList({"A_Data", ""}),
       "O nome lógico do arquivo de log do backup deve ter de 1 a 128 caracteres."},
      {FileList({"A_Data ", "A_Log"}),
       "O nome lógico do arquivo de dados do backup não pode começar nem terminar com espaços."},
  };
  for (const auto& [rows, refusal] : cases) {
    fakes::WindowFixture fixture;
    fixture.connection.results[kFileList] = rows;
    fixture.Start();
    fixture.view.Type(Control::cbbDatabase, "LOJA2");
    fixture.dialogs.answers = {Answer::kYes};
    fixture.dialogs.fileChoice = NativePath({"b", "vendas.bak"});
    fixture.form->btnImportaClick();
    EXPECT_TRUE(fixture.system.writtenScripts.empty()) << refusal;
    EXPECT_TRUE(fixture.system.launches.empty()) << refusal;
    EXPECT_TRUE(fixture.application.TerminationRequested());
    ASSERT_EQ(fixture.dialogs.messages.size(), 2u) << refusal;
    EXPECT_EQ(fixture.dialogs.messages[1].kind, MessageKind::kWarning) << refusal;
    EXPECT_NE(fixture.dialogs.messages[1].text.find(refusal), std::string::npos)
        << fixture.dialogs.messages[1].text;
  }
}

// The largest sane sizes, and a log listed before its data file, restore as the server says.
TEST_F(ImportBackupTest, TheTypeColumnTellsTheDataFileFromTheLog) {
  platform::RowSet rows = FileList({"A_Log", "A_Data"});
  rows.rows[0][2] = "L";
  rows.rows[1][2] = "D";
  rows.rows[0][4] = "9223372036854775806";
  rows.rows[1][4] = "1";
  window.connection.results[kFileList] = rows;
  window.Start();
  Click("LOJA2", {Answer::kYes});
  EXPECT_NE(Script().find("MOVE 'A_Data' TO 'C:\\Program Files\\Microsoft SQL "
                          "Server\\MSSQL\\Data\\LOJA2.mdf', MOVE 'A_Log' TO"),
            std::string::npos)
      << Script();
}

TEST_F(ImportBackupTest, OutsideValuesAreQuotedAndEscaped) {
  window.connection.results[kFileList] = FileList({"O'Brien 100%", "NOME_BASE_L'og 5%"});
  window.system.programFilesDir = "C:\\Arquivos d'Programas 7%";
  window.Start();
  Click("LOJA2", {Answer::kYes}, NativePath({"D'Ávila %TEMP%", "v.bak"}));
  const std::string script = Script();
  EXPECT_NE(script.find("FROM DISK = '" + NativePath({"D''Ávila %%TEMP%%", "v.bak"}) + "'"),
            std::string::npos);
  EXPECT_NE(script.find("MOVE 'O''Brien 100%%' TO 'C:\\Arquivos d''Programas 7%%\\Microsoft"),
            std::string::npos);
  EXPECT_NE(script.find("MOVE 'NOME_BASE_L''og 5%%' TO 'C:\\Arquivos d''Programas 7%%\\Microsoft"),
            std::string::npos);
  EXPECT_EQ(window.connection.fetches.back().parameters[0].second,
            NativePath({"D'Ávila %TEMP%", "v.bak"}));
}

// The 2000 default instance's MOVE targets: the folder under the program-files folder only
// where the server keeps its files there, else the server's own, never a guess.
TEST(RestoreDataFolder, ProgramFilesPresentMissingOrElsewhere) {
  struct Case {
    const char* what;
    std::string programFilesDir;
    std::optional<std::string> masterFile;  // nullopt: the server gives no row
    std::string target;                     // empty: refused before any question
  };
  const std::string standard = "C:\\Program Files\\Microsoft SQL Server\\MSSQL\\Data";
  const Case cases[] = {
      {"present", "C:\\Program Files", standard + "\\master.mdf", standard + "\\LOJA2.mdf"},
      {"present, told in its own spelling", "C:\\PROGRAM FILES",
       "c:/program files/microsoft sql server/mssql/data/MASTER.MDF",
       "C:\\PROGRAM FILES\\Microsoft SQL Server\\MSSQL\\Data\\LOJA2.mdf"},
      {"present, folder not told", "C:\\Program Files", std::nullopt, standard + "\\LOJA2.mdf"},
      {"missing", "", standard + "\\master.mdf", standard + "\\LOJA2.mdf"},
      {"missing, elsewhere", "", "D:\\MSSQL\\Data\\master.mdf", "D:\\MSSQL\\Data\\LOJA2.mdf"},
      {"elsewhere", "C:\\Program Files", "D:\\MSSQL\\Data\\master.mdf",
       "D:\\MSSQL\\Data\\LOJA2.mdf"},
      {"elsewhere below it", "C:\\Program Files",
       "C:\\Program Files\\Microsoft SQL Server\\MSSQL\\Data\\Outra\\master.mdf",
       standard + "\\Outra\\LOJA2.mdf"},
      {"neither", "", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    fakes::WindowFixture window;
    window.connection.results[kFileList] = FileList({"Vendas_Data", "Vendas_Log"});
    window.system.programFilesDir = c.programFilesDir;
    window.AnswerMasterFile2000(c.masterFile);
    window.Start();
    window.view.Type(Control::cbbDatabase, "LOJA2");
    window.dialogs.answers = {Answer::kYes};
    window.dialogs.fileChoice = NativePath({"b", "vendas.bak"});
    window.form->btnImportaClick();
    if (c.target.empty()) {
      EXPECT_EQ(window.MessageTexts(),
                std::vector<std::string>{
                    "A operação não pôde ser concluída.\rA pasta de dados do servidor não é "
                    "conhecida: o servidor não a informou e o sistema não informa a pasta de "
                    "programas."})
          << c.what;
      EXPECT_TRUE(window.dialogs.fileDialogs.empty()) << c.what;
      EXPECT_TRUE(window.system.writtenScripts.empty()) << c.what;
      EXPECT_FALSE(window.application.TerminationRequested()) << c.what;
      continue;
    }
    ASSERT_EQ(window.system.writtenScripts.size(), 1u)
        << c.what << ": " << testing::PrintToString(window.MessageTexts());
    const std::string script =
        window.system.files.at(NativePath({"opt", "utilbd", "ImportaBase.bat"}));
    EXPECT_NE(script.find("MOVE 'Vendas_Data' TO '" + c.target + "'"), std::string::npos)
        << c.what << "\n"
        << script;
  }
}

// The program-files folder is checked only where the script carries it: an odd one does not
// stop a restore into the server's own folder, and still stops one into the folder below it.
TEST(RestoreDataFolder, AnOddProgramFilesFolderMattersOnlyWhereItIsUsed) {
  struct Case {
    const char* what;
    std::string version;
    std::string programFilesDir;
    std::string folder;  // the server's data folder
    bool written;
  };
  const Case cases[] = {
      {"2019, a trailing blank", "15.0.2000.5", "C:\\Program Files ", "E:\\Bases", true},
      {"2019, a trailing separator", "15.0.2000.5", "C:\\Program Files\\", "E:\\Bases", true},
      {"2000 elsewhere, a trailing blank", "8.00.2039", "C:\\Program Files ", "D:\\MSSQL\\Data",
       true},
      {"2000 below it, a trailing blank", "8.00.2039", "C:\\Program Files ",
       "C:\\Program Files \\Microsoft SQL Server\\MSSQL\\Data", false},
  };
  for (const Case& c : cases) {
    fakes::WindowFixture window;
    window.connection.results[kFileList] = FileList({"Vendas_Data", "Vendas_Log"});
    window.system.programFilesDir = c.programFilesDir;
    window.AnswerVersion(c.version, std::nullopt);
    window.connection.results[std::string(catalogue::kDefaultDataPathQuery)] =
        fakes::FakeConnection::Column("InstanceDefaultDataPath", {c.folder});
    window.AnswerMasterFile2000(c.folder + "\\master.mdf");
    window.Start();
    window.view.Type(Control::cbbDatabase, "LOJA2");
    window.dialogs.answers = {Answer::kYes};
    window.dialogs.fileChoice = NativePath({"b", "vendas.bak"});
    window.form->btnImportaClick();
    if (!c.written) {
      EXPECT_TRUE(window.system.writtenScripts.empty()) << c.what;
      ASSERT_EQ(window.dialogs.messages.size(), 2u) << c.what;
      EXPECT_NE(window.dialogs.messages[1].text.find("A pasta de programas do sistema"),
                std::string::npos)
          << window.dialogs.messages[1].text;
      continue;
    }
    ASSERT_EQ(window.system.writtenScripts.size(), 1u)
        << c.what << ": " << testing::PrintToString(window.MessageTexts());
    EXPECT_EQ(window.system.launches.size(), 1u) << c.what;
    const std::string script =
        window.system.files.at(NativePath({"opt", "utilbd", "ImportaBase.bat"}));
    EXPECT_NE(script.find("MOVE 'Vendas_Data' TO '" + c.folder + "\\LOJA2.mdf'"), std::string::npos)
        << c.what << "\n"
        << script;
    EXPECT_EQ(script.find("Program Files"), std::string::npos) << c.what << "\n" << script;
  }
}

TEST_F(ImportBackupTest, AFileThatIsNotABackupShowsTheServersMessage) {
  window.connection.errors[kFileList] = "The volume on device is not a valid Microsoft Tape Format";
  window.Start();
  Click("LOJA2", {Answer::kYes});
  EXPECT_TRUE(window.system.writtenScripts.empty());
  EXPECT_TRUE(window.application.TerminationRequested());
  ASSERT_EQ(window.dialogs.messages.size(), 2u);
  EXPECT_EQ(window.dialogs.messages[1].kind, MessageKind::kError);
  EXPECT_EQ(window.dialogs.messages[1].text,
            "A operação não pôde ser concluída.\rNão foi possível ler o arquivo de backup " +
                NativePath({"b", "vendas.bak"}) +
                ": The volume on device is not a valid Microsoft Tape Format");
  EXPECT_TRUE(window.view.HasFocus(Control::cbbDatabase));
}

TEST_F(ImportBackupTest, AMissingApplicationPasswordStopsBeforeWriting) {
  window.settings.appLoginPassword.reset();
  window.Start();
  Click("LOJA2", {Answer::kYes});
  EXPECT_TRUE(window.system.writtenScripts.empty());
  ASSERT_EQ(window.dialogs.messages.size(), 2u);
  EXPECT_NE(window.dialogs.messages[1].text.find("utilbd-config set app-login-password"),
            std::string::npos);
}

TEST_F(ImportBackupTest, ACredentialStoreThatDoesNotAnswerStopsBeforeWriting) {
  window.settings.storeAnswers = false;
  window.Start();
  Click("LOJA2", {Answer::kYes});
  EXPECT_TRUE(window.system.writtenScripts.empty());
  ASSERT_EQ(window.dialogs.messages.size(), 2u);
  EXPECT_NE(window.dialogs.messages[1].text.find("no credential store answers"), std::string::npos);
}

TEST_F(ImportBackupTest, WithoutAConnectionOnlyThePlainQuestionIsAsked) {
  window.connection.openError = "down";
  window.Start();
  window.dialogs.messages.clear();
  Click("VENDAS", {Answer::kNo});
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"Deseja importar o backup da base VENDAS?"});
}

}  // namespace
