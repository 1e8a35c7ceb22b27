// SPDX-License-Identifier: MIT
#include "scripts/import_backup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/server_facts.h"
#include "catalogue/server_files.h"
#include "script_text.h"
#include "scripts/backup_header.h"
#include "window_fixture.h"

namespace {

using fakes::NativePath;
using fakes::ScriptText;
using platform::Answer;
using platform::Control;
using platform::MessageKind;

const std::string kFileList = scripts::FileListQuery(1);

// Rows come in the order of the names. Unless a test changes the Type column, the first name is
// restored as the data file and the second as the log.
platform::RowSet FileList(const std::vector<std::string>& logicalNames) {
  return fakes::FakeConnection::FileList(logicalNames);
}

class ImportBackupTest : public ::testing::Test {
 protected:
  // Primes a backup that can be restored, one data file and one log. A test that needs another
  // list overwrites this entry before it clicks.
  ImportBackupTest() {
    window.connection.results[kFileList] = FileList({"Vendas_Data", "Vendas_Log"});
  }

  // Plays one complete import. The answers and the file choice are stored before the click because
  // the handler asks for them while it runs. Passing nullopt as the choice stands for a user who
  // cancels the file dialog.
  void Click(const std::string& name, std::deque<Answer> answers,
             std::optional<std::string> chosen = NativePath({"b", "vendas.bak"})) {
    window.view.Type(Control::cbbDatabase, name);
    window.dialogs.answers = std::move(answers);
    window.dialogs.fileChoice = std::move(chosen);
    window.form->btnImportaClick();
  }

  // Uses at(), so a test that expects a script fails with an exception when none was written,
  // instead of comparing against an empty text.
  std::string Script() const {
    return window.system.files.at(NativePath({"opt", "utilbd", "ImportaBase.bat"}));
  }

  fakes::WindowFixture window;
};

// The user VELMORA in its seven roles, linked to the login, after the restore.
std::vector<std::string> UserLines(const std::string& client, const std::string& name) {
  std::vector<std::string> lines = {client + " -d " + name +
                                    " -Q \"IF USER_ID('VELMORA') IS NULL EXEC SP_ADDUSER "
                                    "\"VELMORA\"\""};
  for (const char* role : {"DB_OWNER", "DB_DATAREADER", "DB_DATAWRITER", "DB_ACCESSADMIN",
                           "DB_SECURITYADMIN", "DB_DDLADMIN", "DB_BACKUPOPERATOR"}) {
    lines.push_back(client + " -d " + name + " -Q \"SP_ADDROLEMEMBER \"" + role +
                    "\", \"VELMORA\"\"");
  }
  lines.push_back(client + " -d " + name +
                  " -Q \"sp_change_users_login 'Update_One', 'VELMORA', 'VELMORA'\"");
  lines.push_back("@ECHO A base " + name + " foi restaurada do backup.");
  return lines;
}

std::string LoginLine(const std::string& client, const std::string& name) {
  return "@" + client +
         " -Q \"IF SUSER_SID('VELMORA') IS NULL EXEC SP_ADDLOGIN \"VELMORA\", "
         "\"%UTILBD_LOGIN_PASSWORD%\", \"" +
         name + "\", \"BRAZILIAN\"\"";
}

const std::vector<std::string> kOutsideTheProgram = {
    "@GOTO :EOF", ":FORA_DO_PROGRAMA",
    "@ECHO Este script deve ser executado pelo programa utilbd, que lhe passa as senhas; nada "
    "foi alterado.",
    "PAUSE"};

std::string Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::string text;
  for (const auto& part : parts) {
    for (const std::string& line : part) text += line + "\r\n";
  }
  return text;
}

// Into a new name: the set is verified, restored by the server's REPLACE, then given the login
// and the user; nothing is dropped or created first. A script run on its own stops at once.
TEST_F(ImportBackupTest, WritesAndLaunchesTheRestoreScript) {
  window.Start();
  Click("LOJA2", {Answer::kYes});
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"Deseja importar o backup da base LOJA2?"});
  const std::string file = NativePath({"b", "vendas.bak"});
  std::vector<std::string> reads;
  for (std::size_t i = fakes::WindowFixture::kStartUpReads; i < window.connection.fetches.size();
       ++i) {
    reads.push_back(window.connection.fetches[i].statement);
  }
  EXPECT_EQ(reads, (std::vector<std::string>{std::string(scripts::kHeaderQuery), kFileList,
                                             std::string(catalogue::kFilesInUseQuery2000)}));
  EXPECT_EQ(window.connection.fetches[fakes::WindowFixture::kStartUpReads + 1].parameters,
            (platform::Parameters{{"P_CAMINHO_BASE", file}}));
  const std::string folder = "C:\\Program Files\\Microsoft SQL Server\\MSSQL\\Data\\";
  const std::string expected = Joined({
      {"@IF NOT DEFINED UTILBD_LOGIN_PASSWORD GOTO FORA_DO_PROGRAMA",
       "@ECHO Backup a restaurar: base \"VENDAS\", de 20/12/2026 10:30:05.",
       "OSQL -E -b -Q \"RESTORE VERIFYONLY FROM DISK = '" + file + "' WITH FILE = 1\"",
       "IF ERRORLEVEL 1 GOTO BACKUP_NAO_VERIFICADO",
       "OSQL -E -b -Q \"RESTORE DATABASE LOJA2 FROM DISK = '" + file +
           "' WITH FILE = 1, MOVE 'Vendas_Data' TO '" + folder +
           "LOJA2.mdf', MOVE 'Vendas_Log' TO '" + folder + "LOJA2.LDF',REPLACE\"",
       "IF ERRORLEVEL 1 GOTO RESTAURACAO_FALHOU", LoginLine("OSQL -E", "LOJA2")},
      UserLines("OSQL -E", "LOJA2"),
      {"PAUSE", "@GOTO :EOF", ":RESTAURACAO_FALHOU",
       "@ECHO A restauração do backup na base LOJA2 falhou: veja a mensagem do servidor acima.",
       "PAUSE", "@GOTO :EOF", ":BACKUP_NAO_VERIFICADO",
       "@ECHO Falha ao verificar o backup: a base LOJA2 foi mantida como estava.", "PAUSE"},
      kOutsideTheProgram,
  });
  EXPECT_EQ(Script(), expected);
  ASSERT_EQ(window.system.launches.size(), 1u);
  EXPECT_EQ(window.system.launches[0].environment,
            (platform::Environment{{"UTILBD_LOGIN_PASSWORD", "Segredo1"}}));
  EXPECT_EQ(expected.find("Segredo1"), std::string::npos);
  EXPECT_TRUE(window.application.TerminationRequested());
}

// Over an existing database, as each server does it: a copy in the folder the server keeps
// backups in (2005 and later, when it names one) else its data folder, verified, WITH CHECKSUM
// from 2005; the backup's own checksums checked where it has them; the copy put back when the
// restore fails.
TEST(ImportOverAnExistingDatabase, CopiesItAsideAndPutsItBackWhenTheRestoreFails) {
  struct Case {
    const char* what;
    std::string version;
    std::optional<std::string> backupFolder;  // nullopt: the registry is not read
    std::optional<bool> checksums;            // of the backup's set
    std::string verify;                       // the options after FILE = 1
    std::string copy;                         // where the copy goes
    std::string copyOptions;
  };
  const std::string data = "E:\\Bases";
  const Case cases[] = {
      {"2000", "8.00.2039", std::nullopt, std::nullopt, "",
       "C:\\Program Files\\Microsoft SQL Server\\MSSQL\\Data\\VENDAS_copia_de_seguranca.bak", ""},
      {"2019 naming its backup folder, a set with checksums", "15.0.2000.5", "F:\\Copias\\", true,
       ", CHECKSUM, MOVE 'Vendas_Data' TO 'E:\\Bases\\VENDAS.mdf', MOVE 'Vendas_Log' TO "
       "'E:\\Bases\\VENDAS.LDF'",
       "F:\\Copias\\VENDAS_copia_de_seguranca.bak", ", CHECKSUM"},
      {"2019 not telling it, a set without checksums", "15.0.2000.5", std::nullopt, false,
       ", MOVE 'Vendas_Data' TO 'E:\\Bases\\VENDAS.mdf', MOVE 'Vendas_Log' TO "
       "'E:\\Bases\\VENDAS.LDF'",
       "E:\\Bases\\VENDAS_copia_de_seguranca.bak", ", CHECKSUM"},
  };
  for (const Case& c : cases) {
    fakes::WindowFixture window;
    window.connection.results[kFileList] = FileList({"Vendas_Data", "Vendas_Log"});
    const bool is2000 = c.version.starts_with("8.");
    window.AnswerVersion(c.version, std::nullopt);
    window.AnswerHeader({{.major = is2000 ? 8 : 15, .checksums = c.checksums}});
    window.connection.results[std::string(catalogue::kDefaultDataPathQuery)] =
        fakes::FakeConnection::Column("InstanceDefaultDataPath", {data});
    window.connection.results[std::string(catalogue::kFilesInUseQuery)] =
        fakes::FakeConnection::FilesOf({"Vendas"}, data, "physical_name");
    if (c.backupFolder) {
      platform::RowSet registry{{"Value", "Data"}, {{"BackupDirectory", *c.backupFolder}}};
      window.connection.results[std::string(catalogue::kBackupFolderQuery)] = registry;
    } else {
      window.connection.errors[std::string(catalogue::kBackupFolderQuery)] =
          "Could not find stored procedure 'xp_instance_regread'.";
    }
    window.Start();
    window.view.Type(Control::cbbDatabase, "VENDAS");
    window.dialogs.answers = {Answer::kYes};
    window.dialogs.fileChoice = NativePath({"b", "v.bak"});
    window.form->btnImportaClick();
    ASSERT_EQ(window.system.writtenScripts.size(), 1u)
        << c.what << ": " << testing::PrintToString(window.MessageTexts());
    const std::string file = NativePath({"b", "v.bak"});
    const std::string client = "OSQL -E";
    const std::string folder =
        is2000 ? "C:\\Program Files\\Microsoft SQL Server\\MSSQL\\Data\\" : data + "\\";
    const std::string expected = Joined({
        {"@IF NOT DEFINED UTILBD_LOGIN_PASSWORD GOTO FORA_DO_PROGRAMA",
         "@ECHO Backup a restaurar: base \"VENDAS\", de 20/12/2026 10:30:05.",
         client + " -b -Q \"RESTORE VERIFYONLY FROM DISK = '" + file + "' WITH FILE = 1" +
             c.verify + "\"",
         "IF ERRORLEVEL 1 GOTO BACKUP_NAO_VERIFICADO",
         client + " -b -Q \"BACKUP DATABASE VENDAS TO DISK = '" + c.copy + "' WITH INIT" +
             c.copyOptions + "\"",
         "IF ERRORLEVEL 1 GOTO COPIA_FALHOU",
         client + " -b -Q \"RESTORE VERIFYONLY FROM DISK = '" + c.copy + "' WITH FILE = 1" +
             c.copyOptions + "\"",
         "IF ERRORLEVEL 1 GOTO COPIA_FALHOU",
         "@ECHO Cópia de segurança da base VENDAS: \"" + c.copy + "\"", LoginLine(client, "VENDAS"),
         client + " -b -Q \"RESTORE DATABASE VENDAS FROM DISK = '" + file +
             "' WITH FILE = 1, MOVE 'Vendas_Data' TO '" + folder +
             "VENDAS.mdf', MOVE 'Vendas_Log' TO '" + folder + "VENDAS.LDF',REPLACE\"",
         "IF ERRORLEVEL 1 GOTO RESTAURACAO_FALHOU"},
        UserLines(client, "VENDAS"),
        {"PAUSE",
         "@GOTO :EOF",
         ":RESTAURACAO_FALHOU",
         "@ECHO A restauração falhou: a base VENDAS será reposta a partir da cópia de segurança.",
         client + " -b -Q \"RESTORE DATABASE VENDAS FROM DISK = '" + c.copy + "' WITH REPLACE\"",
         "IF ERRORLEVEL 1 GOTO COPIA_NAO_REPOSTA",
         "@ECHO A base VENDAS foi reposta como estava antes da importação.",
         "PAUSE",
         "@GOTO :EOF",
         ":COPIA_NAO_REPOSTA",
         "@ECHO A base VENDAS não pôde ser reposta. A cópia de segurança está em \"" + c.copy +
             "\"; para importá-la, execute: utilbd \"" + c.copy + "\" e informe a base VENDAS.",
         "PAUSE",
         "@GOTO :EOF",
         ":COPIA_FALHOU",
         "@ECHO Não foi possível fazer a cópia de segurança da base VENDAS: nada foi alterado.",
         "PAUSE",
         "@GOTO :EOF",
         ":BACKUP_NAO_VERIFICADO",
         "@ECHO Falha ao verificar o backup: a base VENDAS foi mantida como estava.",
         "PAUSE"},
        kOutsideTheProgram,
    });
    EXPECT_EQ(window.system.files.at(NativePath({"opt", "utilbd", "ImportaBase.bat"})), expected)
        << c.what;
  }
}

// The header is read where the file list is: the newest full database set is restored, and a
// file without one, or a set a newer server made, is refused before anything is written.
TEST(ImportBackupHeader, ChoosesTheNewestFullSetOrRefusesNamingTheCause) {
  using Set = fakes::FakeConnection::HeaderSet;
  struct Case {
    const char* what;
    std::string version;  // of this server
    std::vector<Set> sets;
    std::string refusal;  // empty: restored from the set of `position`
    int position = 1;
    std::string description = "";
  };
  const Case cases[] = {
      {"a log backup", "8.00.2039", {{.type = "2"}}, "ele é um backup de log de transações"},
      {"a differential",
       "15.0.2000.5",
       {{.type = "5", .major = 15}},
       "ele é um backup diferencial"},
      {"a 2005 set on 2000", "8.00.2039", {{.major = 9}}, "servidor mais novo (versão 9.00)"},
      {"a 2022 set on 2019",
       "15.0.4153.1",
       {{.major = 16}},
       "(versão 16.00) do que este (versão 15.00)"},
      {"a 2008 R2 set on 2008", "10.0.5500.0", {{.major = 10, .minor = 50}}, "versão 10.50"},
      {"no set at all", "8.00.2039", {}, "não contém nenhum conjunto de backup"},
      {"two full sets and a log",
       "8.00.2039",
       {{.position = 1, .database = "VELHA"},
        {.position = 2, .database = "LOJA", .startDate = "2026-12-21T08:00:00"},
        {.type = "2", .position = 3, .database = "LOJA"}},
       "",
       2,
       "O arquivo tem 3 conjuntos de backup; será restaurado o conjunto 2, o backup completo mais "
       "recente: base \"LOJA\", de 21/12/2026 08:00:00."},
      {"a 2000 set on 2019",
       "15.0.2000.5",
       {{.major = 8}},
       "",
       1,
       "Backup a restaurar: base \"VENDAS\", de 20/12/2026 10:30:05."},
  };
  for (const Case& c : cases) {
    fakes::WindowFixture window;
    window.AnswerVersion(c.version, std::nullopt);
    window.AnswerHeader(c.sets);
    window.connection.results[std::string(catalogue::kDefaultDataPathQuery)] =
        fakes::FakeConnection::Column("InstanceDefaultDataPath", {"E:\\Bases"});
    window.connection.results[std::string(catalogue::kMasterFileQuery)] =
        fakes::FakeConnection::Column("physical_name", {"E:\\Bases\\master.mdf"});
    window.connection.results[scripts::FileListQuery(c.position)] =
        FileList({"Vendas_Data", "Vendas_Log"});
    window.dialogs.inputValue = "VELMORA";
    window.Start({"v.bak"});
    ASSERT_EQ(window.dialogs.inputDialogs.size(), 1u) << c.what;
    if (!c.refusal.empty()) {
      EXPECT_TRUE(window.system.writtenScripts.empty()) << c.what;
      ASSERT_EQ(window.dialogs.messages.size(), 1u) << c.what;
      EXPECT_EQ(window.dialogs.messages[0].kind, MessageKind::kWarning) << c.what;
      const std::string& text = window.dialogs.messages[0].text;
      EXPECT_TRUE(text.starts_with("O backup do arquivo v.bak não pode ser restaurado: ")) << text;
      EXPECT_NE(text.find(c.refusal), std::string::npos) << text;
      continue;
    }
    ASSERT_EQ(window.system.writtenScripts.size(), 1u)
        << c.what << ": " << testing::PrintToString(window.MessageTexts());
    const std::string script =
        window.system.files.at(NativePath({"opt", "utilbd", "ImportaBase.bat"}));
    const std::string file = "FROM DISK = 'v.bak' WITH FILE = " + std::to_string(c.position);
    EXPECT_NE(script.find("RESTORE VERIFYONLY " + file), std::string::npos) << script;
    EXPECT_NE(script.find("RESTORE DATABASE VELMORA " + file), std::string::npos) << script;
    EXPECT_NE(script.find("@ECHO " + c.description + "\r\n"), std::string::npos) << script;
  }
}

// The server would refuse, with 1834, to write over another database's file: the program asks
// which files are in use and compares them as the server's file system does.
TEST(ImportFilesInUse, AMoveTargetThatIsAnotherDatabasesFileIsRefusedNamingIt) {
  struct Case {
    const char* what;
    std::string folder;  // the server's data folder
    std::vector<catalogue::DatabaseFile> files;
    std::string target;
    std::string refusedFor;  // the database named; empty: the script is written
  };
  const std::string windows = "D:\\MSSQL\\Data";
  const Case cases[] = {
      {"Windows, differing only in case",
       windows,
       {{"X", windows + "\\X.mdf"}, {"X", windows + "\\X_log.LDF"}},
       "X_LOG",
       "X"},
      {"Windows, another spelling of the folder",
       windows,
       {{"OUTRA", "d:/mssql/DATA/alvo.MDF"}, {"OUTRA", windows + "\\OUTRA_log.LDF"}},
       "ALVO",
       "OUTRA"},
      {"Windows, the target's own files",
       windows,
       {{"ALVO", windows + "\\ALVO.mdf"}, {"alvo", windows + "\\ALVO.LDF"}},
       "ALVO",
       ""},
      {"Linux, differing only in case",
       "/srv/dados",
       {{"X", "/srv/dados/X.mdf"}, {"X", "/srv/dados/X_LOG.ldf"}},
       "X_LOG",
       ""},
      {"Linux, the same file",
       "/srv/dados",
       {{"X", "/srv/dados/X_LOG.LDF"}, {"X", "/srv/dados/X.mdf"}},
       "X_LOG",
       "X"},
  };
  for (const Case& c : cases) {
    fakes::WindowFixture window;
    window.AnswerVersion("15.0.2000.5", std::nullopt);
    window.connection.results[std::string(catalogue::kDefaultDataPathQuery)] =
        fakes::FakeConnection::Column("InstanceDefaultDataPath", {c.folder});
    window.connection.results[kFileList] = FileList({"Vendas_Data", "Vendas_Log"});
    platform::RowSet files{{"DATABASE_NAME", "physical_name"}, {}};
    for (const auto& file : c.files) files.rows.push_back({file.database, file.path});
    window.connection.results[std::string(catalogue::kFilesInUseQuery)] = files;
    window.dialogs.inputValue = c.target;
    window.Start({"v.bak"});
    if (c.refusedFor.empty()) {
      ASSERT_EQ(window.system.writtenScripts.size(), 1u)
          << c.what << ": " << testing::PrintToString(window.MessageTexts());
      continue;
    }
    EXPECT_TRUE(window.system.writtenScripts.empty()) << c.what;
    ASSERT_EQ(window.dialogs.messages.size(), 1u) << c.what;
    EXPECT_EQ(window.dialogs.messages[0].kind, MessageKind::kWarning) << c.what;
    EXPECT_NE(window.dialogs.messages[0].text.find("é um arquivo da base " + c.refusedFor + "."),
              std::string::npos)
        << window.dialogs.messages[0].text;
  }
}

TEST_F(ImportBackupTest, TheOpenDialogsSettings) {
  window.Start();
  // The question is answered with yes and the file dialog is then cancelled, which is the only way
  // to see the dialog's settings without an import following.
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
  // Cancelling the file dialog still ends the application, whereas answering no to the question
  // leaves it open.
  EXPECT_TRUE(window.application.TerminationRequested());
}

TEST_F(ImportBackupTest, AListedNameAsksOnlyTheWarningWhateverItsCase) {
  window.Start();
  // The list holds Vendas while VENDAS is typed, so the warning appears only if the comparison
  // ignores case. The message repeats the name as typed, not as listed.
  window.ListDatabases({"Vendas"});
  Click("VENDAS", {Answer::kNo});
  // Comparing the full list of messages proves that the warning replaces the plain question and is
  // not asked on top of it.
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"A base VENDAS já existe, Deseja importar o backup?\r"
                                     "Todos os dados da base serão perdidos."});
  EXPECT_TRUE(window.dialogs.fileDialogs.empty());
  EXPECT_TRUE(window.system.writtenScripts.empty());
  // A no leaves the window open, so the user can pick another database.
  EXPECT_FALSE(window.application.TerminationRequested());
}

TEST_F(ImportBackupTest, AWarnedYesGoesStraightToTheDialog) {
  window.Start();
  Click("vendas", {Answer::kYes});
  // One message and one file dialog: after the yes no second confirmation comes in between.
  EXPECT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.dialogs.fileDialogs.size(), 1u);
  // The name goes into the script in the case it was typed, here all lower case.
  EXPECT_NE(Script().find("RESTORE DATABASE vendas FROM"), std::string::npos);
}

TEST_F(ImportBackupTest, AnsweringNoToThePlainQuestionGoesOn) {
  window.Start();
  Click("NOVA", {Answer::kNo});
  // What goes on after a no is the application, not the import: no file dialog opens and no
  // termination is requested.
  EXPECT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_TRUE(window.dialogs.fileDialogs.empty());
  EXPECT_FALSE(window.application.TerminationRequested());
}

// Each list would make the restore fail after the database was dropped.
TEST_F(ImportBackupTest, AFileListARestoreCannotTakeIsRefused) {
  // Takes the rows by value, so the shared list stays unchanged from case to case. It overwrites
  // one column from the first row down; the column must exist and there must be no more values
  // than rows.
  const auto withColumn = [](platform::RowSet rows, const std::string& column,
                             std::vector<std::string> values) {
    // Turns the position of the column name into an index that is valid for every row.
    const auto at =
        std::find(rows.columns.begin(), rows.columns.end(), column) - rows.columns.begin();
    for (std::size_t row = 0; row < values.size(); ++row) rows.rows[row][at] = values[row];
    return rows;
  };
  // Each case built on this list spoils one column of an otherwise acceptable backup, so the
  // refusal can only come from that column.
  const auto sound = FileList({"A_Data", "A_Log"});
  const std::string kind = "exatamente um arquivo de dados e um de log";
  const std::string types = "um de dados (tipo D) e um de log (tipo L)";
  const std::string sizes = "não é um número válido";
  // Types are compared with case, so d and l are refused, while logical names are compared without
  // case, accented letters included. A size must be a whole number that is not negative:
  // 18446744073709551616 is 2^64, one past the unsigned 64-bit range, and is refused as a number.
  // 9223372036854775808 is 2^63; it still reads as a number and is refused only because the sum is
  // too large.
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
    // A new window for each case keeps the messages, scripts and launches of one case out of the
    // counts of the next.
    fakes::WindowFixture fixture;
    fixture.connection.results[kFileList] = rows;
    fixture.Start();
    fixture.view.Type(Control::cbbDatabase, "LOJA2");
    fixture.dialogs.answers = {Answer::kYes};
    fixture.dialogs.fileChoice = NativePath({"b", "vendas.bak"});
    fixture.form->btnImportaClick();
    EXPECT_TRUE(fixture.system.writtenScripts.empty()) << refusal;
    EXPECT_TRUE(fixture.system.launches.empty()) << refusal;
    // The refusal comes after the yes and the file choice, and from that point on the application
    // ends even though nothing was written.
    EXPECT_TRUE(fixture.application.TerminationRequested());
    // The first message is the question and the second the refusal. The ASSERT protects the access
    // to index 1 below.
    ASSERT_EQ(fixture.dialogs.messages.size(), 2u) << refusal;
    // An unusable list is a warning; a backup the server cannot read at all is shown as an error
    // instead.
    EXPECT_EQ(fixture.dialogs.messages[1].kind, MessageKind::kWarning) << refusal;
    EXPECT_NE(fixture.dialogs.messages[1].text.find(refusal), std::string::npos)
        << fixture.dialogs.messages[1].text;
  }
}

// The largest sane sizes, and a log listed before its data file, restore as the server says.
TEST_F(ImportBackupTest, TheTypeColumnTellsTheDataFileFromTheLog) {
  platform::RowSet rows = FileList({"A_Log", "A_Data"});
  // Index 2 is the Type column and index 4 the Size column. The log is put in the first row, so
  // code that relied on row order would swap the two files.
  rows.rows[0][2] = "L";
  rows.rows[1][2] = "D";
  // With the 1 below, the sum is 9223372036854775807, or 2^63 - 1, and is accepted. One byte more
  // is refused in the test above, so the two tests together pin the limit.
  rows.rows[0][4] = "9223372036854775806";
  rows.rows[1][4] = "1";
  window.connection.results[kFileList] = rows;
  window.Start();
  Click("LOJA2", {Answer::kYes});
  // A_Data is the second row and still gets the .mdf target, so the type decides and not the
  // position.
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
  EXPECT_EQ(window.connection.fetches.at(fakes::WindowFixture::kStartUpReads + 1).parameters,
            (platform::Parameters{{"P_CAMINHO_BASE", NativePath({"D'Ávila %TEMP%", "v.bak"})}}));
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
  // In the second case the server's path differs in letter case and slashes but means the same
  // folder, so the target keeps the spelling of the program-files folder. In the case below it,
  // the standard folder is only a prefix of the server's folder, so the target must keep Outra and
  // not fall back to the standard one.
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
    // The refusal is the only message, so it comes before the question and the file dialog. That
    // is also why the application stays open here, unlike refusals after a yes.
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
    // Stops before at() can throw and prints the messages, which usually tell why no script was
    // written.
    ASSERT_EQ(window.system.writtenScripts.size(), 1u)
        << c.what << ": " << testing::PrintToString(window.MessageTexts());
    const std::string script =
        window.system.files.at(NativePath({"opt", "utilbd", "ImportaBase.bat"}));
    // The closing quote belongs to the search text, so a target that merely begins with the
    // expected path does not match.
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
  // Only the last case puts the odd folder into the script, since the server's folder lies below
  // it there. The others restore into E:\Bases or D:\MSSQL\Data and must succeed although the
  // program-files folder ends in a blank or a separator.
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
    // Both sources, the default data path and the master file, are primed with the same folder, so
    // a case only has to choose the version.
    window.connection.results[std::string(catalogue::kDefaultDataPathQuery)] =
        fakes::FakeConnection::Column("InstanceDefaultDataPath", {c.folder});
    // The server tells the path of a file here, so the folder is what remains once the file name
    // is removed.
    window.AnswerMasterFile2000(c.folder + "\\master.mdf");
    window.Start();
    window.view.Type(Control::cbbDatabase, "LOJA2");
    window.dialogs.answers = {Answer::kYes};
    window.dialogs.fileChoice = NativePath({"b", "vendas.bak"});
    window.form->btnImportaClick();
    if (!c.written) {
      EXPECT_TRUE(window.system.writtenScripts.empty()) << c.what;
      // Unlike an unknown data folder, an odd program-files folder is reported after the question,
      // as the second message.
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
    // A folder that is not used must not show up anywhere in the script, not even in a line that
    // would do no harm.
    EXPECT_EQ(script.find("Program Files"), std::string::npos) << c.what << "\n" << script;
  }
}

TEST_F(ImportBackupTest, AFileThatIsNotABackupShowsTheServersMessage) {
  // The error is keyed by the same statement as the normal reply, so only the read of the backup
  // fails and the start-up reads still work.
  window.connection.errors[kFileList] = "The volume on device is not a valid Microsoft Tape Format";
  window.Start();
  Click("LOJA2", {Answer::kYes});
  EXPECT_TRUE(window.system.writtenScripts.empty());
  EXPECT_TRUE(window.application.TerminationRequested());
  ASSERT_EQ(window.dialogs.messages.size(), 2u);
  EXPECT_EQ(window.dialogs.messages[1].kind, MessageKind::kError);
  // The text is made of the general failure line, the path of the chosen file and the server's own
  // message, in that order.
  EXPECT_EQ(window.dialogs.messages[1].text,
            "A operação não pôde ser concluída.\rNão foi possível ler o arquivo de backup " +
                NativePath({"b", "vendas.bak"}) +
                ": The volume on device is not a valid Microsoft Tape Format");
  // After the error the focus is on the database box.
  EXPECT_TRUE(window.view.HasFocus(Control::cbbDatabase));
}

TEST_F(ImportBackupTest, AMissingApplicationPasswordStopsBeforeWriting) {
  // The password is unset rather than empty. The message must name the command that sets it.
  window.settings.appLoginPassword.reset();
  window.Start();
  Click("LOJA2", {Answer::kYes});
  EXPECT_TRUE(window.system.writtenScripts.empty());
  ASSERT_EQ(window.dialogs.messages.size(), 2u);
  EXPECT_NE(window.dialogs.messages[1].text.find("utilbd-config set app-login-password"),
            std::string::npos);
}

TEST_F(ImportBackupTest, ACredentialStoreThatDoesNotAnswerStopsBeforeWriting) {
  // The passwords stay as they were and only the store stops answering, so the user must be told
  // about the store and not that a password is missing.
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
  // Drops whatever start-up showed about the failed connection, so that only the messages of the
  // click are compared.
  window.dialogs.messages.clear();
  Click("VENDAS", {Answer::kNo});
  // Without a connection there is no database list to find VENDAS in, so the warning about an
  // existing database cannot appear.
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"Deseja importar o backup da base VENDAS?"});
}

}  // namespace
