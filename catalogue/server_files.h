// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/server_facts.h"
#include "platform/database.h"

namespace catalogue {

// Every file of every database of the server, with the database's name: 2000 keeps them in
// sysaltfiles, later versions in sys.master_files.
inline constexpr std::string_view kFilesInUseQuery2000 =
    "SELECT DB_NAME(DBID) AS DATABASE_NAME, FILENAME FROM MASTER..SYSALTFILES";
inline constexpr std::string_view kFilesInUseQuery =
    "SELECT DB_NAME(DATABASE_ID) AS DATABASE_NAME, PHYSICAL_NAME FROM SYS.MASTER_FILES";
// Where 2005 and later put backups by default: the instance's registry value.
inline constexpr std::string_view kBackupFolderQuery =
    "EXEC MASTER.DBO.XP_INSTANCE_REGREAD N'HKEY_LOCAL_MACHINE', "
    "N'SOFTWARE\\MICROSOFT\\MSSQLSERVER\\MSSQLSERVER', N'BACKUPDIRECTORY'";

struct DatabaseFile {
  std::string database;
  std::string path;
};

// Raises platform::DatabaseError when the server does not answer.
std::vector<DatabaseFile> ReadFilesInUse(platform::Connection& connection,
                                         const ServerFacts& server);

// Whether two of the server's paths name one file, as its file system compares them: either
// separator stands for the other; a path in the Windows form (a drive letter or "\\" first)
// ignores letter case, any other is compared exactly.
bool SameServerFile(std::string_view first, std::string_view second);

// The database other than `except` (compared ignoring case, as the server names databases) one
// of whose files is `path`; nullopt when none.
std::optional<std::string> OtherDatabaseUsing(const std::vector<DatabaseFile>& files,
                                              std::string_view path, std::string_view except);

// The folder 2005 and later name for backups, without a final separator; nullopt on 2000, and
// when the server does not tell it.
std::optional<std::string> ReadBackupFolder(platform::Connection& connection,
                                            const ServerFacts& server);

}  // namespace catalogue
