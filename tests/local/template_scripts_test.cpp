// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_payload.h"
#include "platform/local/storage/instance.h"
#include "process_run.h"
#include "temporary_instance.h"

namespace {

// Writes batch scripts to a temporary folder, runs them through the command interpreter at
// UTILBD_CMD_PATH, and checks both their output and the state they leave. Each script is its own
// process, so the instance folder and the backup file carry the state from one to the next: the
// empty-database script makes VENDAS and its login, the backup script saves it, and the restore
// script recreates it from the file. Tests change the payload directly between scripts to tell
// which content survived.
constexpr const char* kLoginPassword = "Entrada#2024";

// ExpectApplicationLogin compares the roles as an ordered list, so this order and that list must
// agree.
const char* const kRoleLines =
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_OWNER\", \"VELMORA\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_DATAREADER\", \"VELMORA\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_DATAWRITER\", \"VELMORA\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_ACCESSADMIN\", \"VELMORA\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_SECURITYADMIN\", \"VELMORA\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_DDLADMIN\", \"VELMORA\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_BACKUPOPERATOR\", \"VELMORA\"\"\r\n";

// The first eleven lines shared by the empty-database and restore scripts, for VENDAS and -E.
std::string RecreateLines() {
  // The order matters: the login names VENDAS as its default database, the user needs the login,
  // and the roles need the user. The @ keeps the interpreter from echoing the line that carries
  // the password.
  return std::string(
             "OSQL -E -Q \"DROP DATABASE VENDAS\"\r\n"
             "OSQL -E -Q \"CREATE DATABASE VENDAS\"\r\n"
             "@OSQL -E -Q \"SP_ADDLOGIN \"VELMORA\", \"%UTILBD_LOGIN_PASSWORD%\", \"VENDAS\", "
             "\"BRAZILIAN\"\"\r\n"
             "OSQL -E -d VENDAS -Q \"SP_ADDUSER \"VELMORA\"\"\r\n") +
         kRoleLines;
}

class TemplateScriptsTest : public ::testing::Test {
 protected:
  // None of the scripts makes this folder, and the backup is written into it.
  TemplateScriptsTest() { std::filesystem::create_directories(folder_.Path() / "copias"); }

  std::filesystem::path Instance() const { return folder_.Path() / "server"; }
  std::string BackupPath() const { return (folder_.Path() / "copias" / "VENDAS.bak").string(); }

  std::string EmptyDatabaseScript() const { return RecreateLines() + "PAUSE\r\n"; }

  std::string BackupScript() const {
    // Dropping the device first lets SP_ADDUMPDEVICE register the name with this path even if an
    // earlier registration is left.
    return "OSQL -E -Q \"EXEC SP_DROPDEVICE 'VENDASDEV'\"\r\n"
           "OSQL -E -Q \"EXEC SP_ADDUMPDEVICE 'DISK','VENDASDEV', '" +
           BackupPath() +
           "'\"\r\n"
           "OSQL -E -Q \"BACKUP DATABASE VENDAS TO VENDASDEV\"\r\n"
           "OSQL -E -Q \"EXEC SP_DROPDEVICE 'VENDASDEV'\"\r\n"
           "Pause\r\n";
  }

  // The backup is verified first; nothing is dropped when it cannot be.
  std::string RestoreScript() const {
    // The script uses Windows-style paths below this folder; they must lead to DataFolder, where
    // the restore test looks for VENDAS.LDF.
    const std::string programFiles = platform::local::ProgramFilesFolder(Instance()).string();
    // With -b a failed statement sets the error level, and IF ERRORLEVEL 1 holds for 1 and above,
    // so a bad backup jumps over the DROP DATABASE in RecreateLines. On the good path GOTO :EOF
    // ends the script before the failure label.
    return "OSQL -E -b -Q \"RESTORE VERIFYONLY FROM DISK = '" + BackupPath() +
           "'\"\r\n"
           "IF ERRORLEVEL 1 GOTO BACKUP_NAO_VERIFICADO\r\n" +
           RecreateLines() + "OSQL -E -Q \"RESTORE DATABASE VENDAS FROM DISK = '" + BackupPath() +
           "' WITH MOVE 'VENDAS_Data' TO '" + programFiles +
           "\\Microsoft SQL Server\\MSSQL\\Data\\VENDAS.mdf', MOVE 'VENDAS_Log' TO '" +
           programFiles + "\\Microsoft SQL Server\\MSSQL\\Data\\VENDAS.LDF',REPLACE\"\r\n" +
           "OSQL -E -d VENDAS -Q \"sp_change_users_login 'Update_One', 'VELMORA', 'VELMORA'\"\r\n"
           "PAUSE\r\n"
           "@GOTO :EOF\r\n"
           ":BACKUP_NAO_VERIFICADO\r\n"
           "@ECHO Falha ao verificar o backup: a base VENDAS foi mantida como estava.\r\n"
           "PAUSE\r\n";
  }

  test::ProcessResult RunScript(const std::string& name, const std::string& text) {
    const auto script = folder_.Path() / name;
    // Binary mode keeps the \r\n endings as written, and the temporary stream is closed at the end
    // of this statement, before the interpreter opens the file.
    std::ofstream(script, std::ios::binary) << text;
    // The password reaches the script only as a variable, which the SP_ADDLOGIN line expands.
    return test::RunProcess(
        UTILBD_CMD_PATH, {script.string()},
        {{"UTILBD_INSTANCE", Instance().string()}, {"UTILBD_LOGIN_PASSWORD", kLoginPassword}},
        folder_.Path().string());
  }

  // VELMORA is a login opened by its password, and a user of VENDAS linked to it with the
  // seven fixed roles.
  void ExpectApplicationLogin() {
    platform::local::LocalServer server(Instance());
    // The answer is the login's default database, the one SP_ADDLOGIN was given.
    EXPECT_EQ(server.CheckLogin("VELMORA", kLoginPassword), "VENDAS");
    platform::local::Catalogue catalogue(Instance());
    const auto user = catalogue.FindUser("VENDAS", "VELMORA");
    // An assert, because the user is dereferenced on the next line.
    ASSERT_TRUE(user.has_value());
    // The sid, not the name, ties a database user to a login; after a restore,
    // sp_change_users_login has to make them agree.
    EXPECT_EQ(user->loginSid, catalogue.FindLogin("VELMORA")->sid);
    std::vector<std::string> roles;
    for (const auto& member : catalogue.RoleMembers("VENDAS")) {
      EXPECT_EQ(member.member, "VELMORA");
      roles.push_back(member.role);
    }
    // Comparing whole lists also catches a missing, repeated or extra role.
    EXPECT_EQ(roles, (std::vector<std::string>{"db_owner", "db_datareader", "db_datawriter",
                                               "db_accessadmin", "db_securityadmin", "db_ddladmin",
                                               "db_backupoperator"}));
  }

  test::TemporaryFolder folder_;
};

TEST_F(TemplateScriptsTest, EmptyDatabaseScriptRecreatesTheDatabaseWithTheLogin) {
  const auto result = RunScript("GeraBaseVazia.bat", EmptyDatabaseScript());
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("New login created."), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Pressione qualquer tecla"), std::string::npos);
  ExpectApplicationLogin();
  EXPECT_EQ(platform::local::ReadDatabasePayload(Instance(), "VENDAS"), "");
}

TEST_F(TemplateScriptsTest, BackupThenRestoreScriptsBringTheDataBack) {
  RunScript("GeraBaseVazia.bat", EmptyDatabaseScript());
  platform::local::WriteDatabasePayload(Instance(), "VENDAS", "dados de antes");
  const auto backup = RunScript("GeraCpa.bat", BackupScript());
  EXPECT_NE(backup.out.find("BACKUP DATABASE successfully processed"), std::string::npos)
      << backup.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(BackupPath()));
  // A different text from the one backed up, so reading the old one later proves that the restore
  // replaced the data.
  platform::local::WriteDatabasePayload(Instance(), "VENDAS", "dados de depois");

  const auto restore = RunScript("ImportaBase.bat", RestoreScript());
  // Logins belong to the server and outlive DROP DATABASE, so SP_ADDLOGIN fails on this second
  // pass and the script carries on.
  EXPECT_NE(restore.out.find("The login 'VELMORA' already exists."), std::string::npos)
      << restore.out;
  EXPECT_NE(restore.out.find("RESTORE DATABASE successfully processed"), std::string::npos)
      << restore.out;
  EXPECT_EQ(platform::local::ReadDatabasePayload(Instance(), "VENDAS"), "dados de antes");
  ExpectApplicationLogin();
  const auto data = platform::local::DataFolder(Instance());
  // The restore moves the log to VENDAS.LDF, and no log under the other name may stay behind in
  // the folder.
  EXPECT_TRUE(std::filesystem::exists(data / "VENDAS.LDF"));
  EXPECT_FALSE(std::filesystem::exists(data / "VENDAS_log.LDF"));
  EXPECT_EQ(restore.out.find("Falha ao verificar"), std::string::npos) << restore.out;
}

TEST_F(TemplateScriptsTest, ARestoreOfABackupThatDoesNotVerifyDropsNothing) {
  RunScript("GeraBaseVazia.bat", EmptyDatabaseScript());
  platform::local::WriteDatabasePayload(Instance(), "VENDAS", "dados de antes");
  RunScript("GeraCpa.bat", BackupScript());
  std::string bytes;
  {
    std::ifstream in(BackupPath(), std::ios::binary);
    // The block closes the file before it is written again below.
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The payload stands unchanged inside the backup, so its text can be searched for.
  const std::size_t at = bytes.find("dados de antes");
  ASSERT_NE(at, std::string::npos);
  // Flips one bit, turning 'd' (0x64) into 't' (0x74); the length stays the same, so only the
  // content is wrong.
  bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
  std::ofstream(BackupPath(), std::ios::binary | std::ios::trunc) << bytes;
  // Written after the backup, so finding it at the end shows that the database was neither dropped
  // nor restored.
  platform::local::WriteDatabasePayload(Instance(), "VENDAS", "dados de depois");

  const auto restore = RunScript("ImportaBase.bat", RestoreScript());
  EXPECT_NE(restore.out.find("Msg 3013"), std::string::npos) << restore.out;
  EXPECT_NE(restore.out.find("Falha ao verificar o backup: a base VENDAS foi mantida como estava."),
            std::string::npos)
      << restore.out;
  // The interpreter echoes the commands it runs, so the missing text shows that the jump skipped
  // the drop.
  EXPECT_EQ(restore.out.find("DROP DATABASE"), std::string::npos) << restore.out;
  EXPECT_NE(restore.out.find("Pressione qualquer tecla"), std::string::npos);
  // The level set by the failed check is still the script's result after the message and the
  // pause.
  EXPECT_EQ(restore.exitCode, 1);
  EXPECT_EQ(platform::local::ReadDatabasePayload(Instance(), "VENDAS"), "dados de depois");
  ExpectApplicationLogin();
}

}  // namespace
