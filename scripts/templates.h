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

inline constexpr std::string_view acmImportaBackup = UTILBD_DATABASE_AND_LOGIN_LINES
    "OSQL PARAMETRO_LOGIN -Q \"RESTORE DATABASE NOME_BASE FROM DISK = 'CAMINHO_BASE' WITH MOVE "
    "'LOGICAL_NAME_MDF' TO '%ProgramFiles%\\Microsoft SQL Server\\MSSQL\\Data\\NOME_BASE.mdf', "
    "MOVE 'LOGICAL_NAME_LDF' TO '%ProgramFiles%\\Microsoft SQL "
    "Server\\MSSQL\\Data\\NOME_BASE.LDF',REPLACE\"\r\n"
    "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"sp_change_users_login 'Update_One', 'VELMORA', "
    "'VELMORA'\"\r\n"
    "PAUSE";

// The restore template's first eleven lines, then "PAUSE".
inline constexpr std::string_view acmCriaBaseVazia = UTILBD_DATABASE_AND_LOGIN_LINES "PAUSE";

#undef UTILBD_DATABASE_AND_LOGIN_LINES

}  // namespace scripts
