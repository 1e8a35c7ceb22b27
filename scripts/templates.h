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

#define UTILBD_DATABASE_AND_LOGIN_LINES                                                          \
  "OSQL PARAMETRO_LOGIN -Q \"DROP DATABASE NOME_BASE\"\r\n"                                      \
  "OSQL PARAMETRO_LOGIN -Q \"CREATE DATABASE NOME_BASE\"\r\n"                                    \
  "@OSQL PARAMETRO_LOGIN -Q \"SP_ADDLOGIN \"VELMORA\", \"SENHA_LOGIN\", \"NOME_BASE\", "         \
  "\"BRAZILIAN\"\"\r\n"                                                                          \
  "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"SP_ADDUSER \"VELMORA\"\"\r\n"                          \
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

// The restore's two MOVE clauses, in its RESTORE line and, on a server that checks them there,
// in its RESTORE VERIFYONLY line.
#define UTILBD_RESTORE_MOVES                                   \
  "MOVE 'LOGICAL_NAME_MDF' TO '%ProgramFiles%\\Microsoft SQL " \
  "Server\\MSSQL\\Data\\NOME_BASE.mdf', "                      \
  "MOVE 'LOGICAL_NAME_LDF' TO '%ProgramFiles%\\Microsoft SQL Server\\MSSQL\\Data\\NOME_BASE.LDF'"

// The restore first has the server verify the backup (-b: a server error is the exit status);
// when it cannot, nothing is dropped: the script says so, waits for a key and ends.
inline constexpr std::string_view acmImportaBackup =
    "OSQL PARAMETRO_LOGIN -b -Q \"RESTORE VERIFYONLY FROM DISK = 'CAMINHO_BASE'LISTA_MOVE\"\r\n"
    "IF ERRORLEVEL 1 GOTO BACKUP_NAO_VERIFICADO\r\n" UTILBD_DATABASE_AND_LOGIN_LINES
    "OSQL PARAMETRO_LOGIN -Q \"RESTORE DATABASE NOME_BASE FROM DISK = 'CAMINHO_BASE' "
    "WITH " UTILBD_RESTORE_MOVES
    ",REPLACE\"\r\n"
    "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"sp_change_users_login 'Update_One', 'VELMORA', "
    "'VELMORA'\"\r\n"
    "PAUSE\r\n"
    "@GOTO :EOF\r\n"
    ":BACKUP_NAO_VERIFICADO\r\n"
    "@ECHO Falha ao verificar o backup: a base NOME_BASE foi mantida como estava.\r\n"
    "PAUSE";

// In place of "LISTA_MOVE" on a server whose RESTORE VERIFYONLY takes the MOVE list (2005 and
// later); 2000 verifies the backup alone.
inline constexpr std::string_view kVerifyMoveList = " WITH " UTILBD_RESTORE_MOVES;

#undef UTILBD_RESTORE_MOVES

// The restore template's eleven lines that recreate the database, then "PAUSE".
inline constexpr std::string_view acmCriaBaseVazia = UTILBD_DATABASE_AND_LOGIN_LINES "PAUSE";

#undef UTILBD_DATABASE_AND_LOGIN_LINES

}  // namespace scripts
