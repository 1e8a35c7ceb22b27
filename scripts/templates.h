// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace scripts {

// The three script templates: lines separated by CR LF, no line break after the last. The line
// that creates the application login starts with "@", so the console does not echo it: the
// interpreter shows a line after expanding its variables, and that one carries the password.

inline constexpr std::string_view acmCriaBackup =
    "OSQL PARAMETRO_LOGIN -Q \"EXEC SP_DROPDEVICE #39NOME_BASEDEV#39\"\r\n"
    "OSQL PARAMETRO_LOGIN -Q \"EXEC SP_ADDUMPDEVICE #39DISK#39,#39NOME_BASEDEV#39, "
    "#39CAMINHO_BASE#39\"\r\n"
    "OSQL PARAMETRO_LOGIN -Q \"BACKUP DATABASE NOME_BASE TO NOME_BASEDEV\"\r\n"
    "OSQL PARAMETRO_LOGIN -Q \"EXEC SP_DROPDEVICE #39NOME_BASEDEV#39\"\r\n"
    "Pause";

#define UTILBD_LOGIN_LINE                                                                \
  "@OSQL PARAMETRO_LOGIN -Q \"SP_ADDLOGIN \"VELMORA\", \"SENHA_LOGIN\", \"NOME_BASE\", " \
  "\"BRAZILIAN\"\"\r\n"

#define UTILBD_ROLE_LINES                                                                        \
  "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"SP_ADDROLEMEMBER \"DB_OWNER\", \"VELMORA\"\"\r\n"      \
  "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"SP_ADDROLEMEMBER \"DB_DATAREADER\", \"VELMORA\"\"\r\n" \
  "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"SP_ADDROLEMEMBER \"DB_DATAWRITER\", \"VELMORA\"\"\r\n" \
  "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"SP_ADDROLEMEMBER \"DB_ACCESSADMIN\", "                 \
  "\"VELMORA\"\"\r\n"                                                                            \
  "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"SP_ADDROLEMEMBER \"DB_SECURITYADMIN\", "               \
  "\"VELMORA\"\"\r\n"                                                                            \
  "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"SP_ADDROLEMEMBER \"DB_DDLADMIN\", \"VELMORA\"\"\r\n"   \
  "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"SP_ADDROLEMEMBER \"DB_BACKUPOPERATOR\", "              \
  "\"VELMORA\"\"\r\n"

#define UTILBD_USER_LINES \
  "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"SP_ADDUSER \"VELMORA\"\"\r\n" UTILBD_ROLE_LINES

// A restore over a database that has the login, or from a backup that has the user, adds only
// what is missing: what is already in place is no error.
#define UTILBD_LOGIN_LINE_IF_ABSENT                                                           \
  "@OSQL PARAMETRO_LOGIN -Q \"IF SUSER_SID('VELMORA') IS NULL EXEC SP_ADDLOGIN \"VELMORA\", " \
  "\"SENHA_LOGIN\", \"NOME_BASE\", \"BRAZILIAN\"\"\r\n"
#define UTILBD_USER_LINES_IF_ABSENT                                                       \
  "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"IF USER_ID('VELMORA') IS NULL EXEC SP_ADDUSER " \
  "\"VELMORA\"\"\r\n" UTILBD_ROLE_LINES

// The restore's two MOVE clauses, in its RESTORE line and, on a server that checks them there,
// in its RESTORE VERIFYONLY line.
#define UTILBD_RESTORE_MOVES                                   \
  "MOVE 'LOGICAL_NAME_MDF' TO '%ProgramFiles%\\Microsoft SQL " \
  "Server\\MSSQL\\Data\\NOME_BASE.mdf', "                      \
  "MOVE 'LOGICAL_NAME_LDF' TO '%ProgramFiles%\\Microsoft SQL Server\\MSSQL\\Data\\NOME_BASE.LDF'"

// The restore names the backup it takes, then has the server verify that set (-b: a server
// error is the exit status); when it cannot, nothing is changed.
#define UTILBD_RESTORE_VERIFY                                                               \
  "@ECHO DESCRICAO_BACKUP\r\n"                                                              \
  "OSQL PARAMETRO_LOGIN -b -Q \"RESTORE VERIFYONLY FROM DISK = 'CAMINHO_BASE' WITH FILE = " \
  "NUMERO_CONJUNTOOPCAO_CHECKSUMLISTA_MOVE\"\r\n"                                           \
  "IF ERRORLEVEL 1 GOTO BACKUP_NAO_VERIFICADO\r\n"

// The server's own REPLACE, which refuses before it touches the database a restore it cannot do.
#define UTILBD_RESTORE_LINE                                                                  \
  "OSQL PARAMETRO_LOGIN -b -Q \"RESTORE DATABASE NOME_BASE FROM DISK = 'CAMINHO_BASE' WITH " \
  "FILE = NUMERO_CONJUNTO, " UTILBD_RESTORE_MOVES                                            \
  ",REPLACE\"\r\n"                                                                           \
  "IF ERRORLEVEL 1 GOTO RESTAURACAO_FALHOU\r\n"

// After the restore, whatever the backup held: the user VELMORA in the seven roles, linked to
// the login.
#define UTILBD_RESTORED                                                                    \
  UTILBD_USER_LINES_IF_ABSENT                                                              \
  "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"sp_change_users_login 'Update_One', 'VELMORA', " \
  "'VELMORA'\"\r\n"                                                                        \
  "@ECHO A base NOME_BASE foi restaurada do backup.\r\n"                                   \
  "PAUSE\r\n"                                                                              \
  "@GOTO :EOF\r\n"

#define UTILBD_NOT_VERIFIED                                                          \
  ":BACKUP_NAO_VERIFICADO\r\n"                                                       \
  "@ECHO Falha ao verificar o backup: a base NOME_BASE foi mantida como estava.\r\n" \
  "PAUSE"

// The restore over an existing database: first a verified copy of it (WITH INIT: the file
// holds that copy alone), which the script restores by itself when the restore fails.
inline constexpr std::string_view acmImportaBackup = UTILBD_RESTORE_VERIFY
    "OSQL PARAMETRO_LOGIN -b -Q \"BACKUP DATABASE NOME_BASE TO DISK = 'CAMINHO_COPIA' WITH "
    "INITCHECKSUM_COPIA\"\r\n"
    "IF ERRORLEVEL 1 GOTO COPIA_FALHOU\r\n"
    "OSQL PARAMETRO_LOGIN -b -Q \"RESTORE VERIFYONLY FROM DISK = 'CAMINHO_COPIA' WITH FILE = "
    "1CHECKSUM_COPIA\"\r\n"
    "IF ERRORLEVEL 1 GOTO COPIA_FALHOU\r\n"
    "@ECHO Cópia de segurança da base NOME_BASE: \"TEXTO_COPIA\"\r\n" UTILBD_LOGIN_LINE_IF_ABSENT
        UTILBD_RESTORE_LINE UTILBD_RESTORED
    ":RESTAURACAO_FALHOU\r\n"
    "@ECHO A restauração falhou: a base NOME_BASE será reposta a partir da cópia de "
    "segurança.\r\n"
    "OSQL PARAMETRO_LOGIN -b -Q \"RESTORE DATABASE NOME_BASE FROM DISK = 'CAMINHO_COPIA' WITH "
    "REPLACE\"\r\n"
    "IF ERRORLEVEL 1 GOTO COPIA_NAO_REPOSTA\r\n"
    "@ECHO A base NOME_BASE foi reposta como estava antes da importação.\r\n"
    "PAUSE\r\n"
    "@GOTO :EOF\r\n"
    ":COPIA_NAO_REPOSTA\r\n"
    "@ECHO A base NOME_BASE não pôde ser reposta. A cópia de segurança está em \"TEXTO_COPIA\";"
    " para importá-la, execute: utilbd \"TEXTO_COPIA\" e informe a base NOME_BASE.\r\n"
    "PAUSE\r\n"
    "@GOTO :EOF\r\n"
    ":COPIA_FALHOU\r\n"
    "@ECHO Não foi possível fazer a cópia de segurança da base NOME_BASE: nada foi "
    "alterado.\r\n"
    "PAUSE\r\n"
    "@GOTO :EOF\r\n" UTILBD_NOT_VERIFIED;

// The restore into a new name: nothing to copy; the login, whose default database is the new
// one, follows the restore.
inline constexpr std::string_view acmImportaBackupNovaBase =
    UTILBD_RESTORE_VERIFY UTILBD_RESTORE_LINE UTILBD_LOGIN_LINE_IF_ABSENT UTILBD_RESTORED
    ":RESTAURACAO_FALHOU\r\n"
    "@ECHO A restauração do backup na base NOME_BASE falhou: veja a mensagem do servidor "
    "acima.\r\n"
    "PAUSE\r\n"
    "@GOTO :EOF\r\n" UTILBD_NOT_VERIFIED;

// In place of "LISTA_MOVE" on a server whose RESTORE VERIFYONLY takes the MOVE list (2005 and
// later); 2000 verifies the set alone, not the paths it records.
inline constexpr std::string_view kVerifyMoveList = ", " UTILBD_RESTORE_MOVES;

#undef UTILBD_RESTORE_MOVES
#undef UTILBD_RESTORE_VERIFY
#undef UTILBD_RESTORE_LINE
#undef UTILBD_RESTORED
#undef UTILBD_NOT_VERIFIED
#undef UTILBD_LOGIN_LINE_IF_ABSENT
#undef UTILBD_USER_LINES_IF_ABSENT

// Drops and recreates the database, then gives it the login and the user in its seven roles.
inline constexpr std::string_view acmCriaBaseVazia =
    "OSQL PARAMETRO_LOGIN -Q \"DROP DATABASE NOME_BASE\"\r\n"
    "OSQL PARAMETRO_LOGIN -Q \"CREATE DATABASE NOME_BASE\"\r\n" UTILBD_LOGIN_LINE UTILBD_USER_LINES
    "PAUSE";

#undef UTILBD_LOGIN_LINE
#undef UTILBD_USER_LINES
#undef UTILBD_ROLE_LINES

}  // namespace scripts
