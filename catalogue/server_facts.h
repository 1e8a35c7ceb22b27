// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/database.h"
#include "platform/ports.h"

namespace catalogue {

// Asked of the server once connected: its version and, for a named instance, its name.
inline constexpr std::string_view kServerVersionQuery =
    "SELECT CONVERT(NVARCHAR(128), SERVERPROPERTY('ProductVersion')) AS ProductVersion, "
    "CONVERT(NVARCHAR(128), SERVERPROPERTY('InstanceName')) AS InstanceName";
// Where master's primary data file lies: on 2000, and on every later version.
inline constexpr std::string_view kMasterFileQuery2000 =
    "SELECT FILENAME FROM MASTER..SYSFILES WHERE FILEID = 1";
inline constexpr std::string_view kMasterFileQuery =
    "SELECT PHYSICAL_NAME FROM SYS.MASTER_FILES WHERE DATABASE_ID = 1 AND FILE_ID = 1";
// Asked first of 2012 and later: the folder for new databases, which an administrator may have
// moved away from master's.
inline constexpr std::string_view kDefaultDataPathQuery =
    "SELECT CONVERT(NVARCHAR(260), SERVERPROPERTY('InstanceDefaultDataPath')) AS "
    "InstanceDefaultDataPath";

// What the scripts need to know of the server they run against.
struct ServerFacts {
  // 8 for 2000, 9 for 2005, ... 16 for 2022; minor: 50 for 2008 R2, else 0.
  int majorVersion = 8;
  int minorVersion = 0;
  // Given to every client line with -S; empty for the server named after this computer.
  std::string scriptServer;
  // The folder the server keeps its databases' files in, as it tells it, without a final
  // separator; nullopt when a 2000 default instance did not tell it.
  std::optional<std::string> dataFolder;
  // A 2000 default instance: its scripts name the folder under the program-files folder
  // ("%ProgramFiles%\Microsoft SQL Server\MSSQL\Data") when the server's folder is that one.
  bool underProgramFiles = false;

  // 2005 and later: RESTORE VERIFYONLY takes the restore's MOVE list and checks it, and BACKUP
  // takes WITH CHECKSUM.
  bool IsAtLeast2005() const { return majorVersion >= 9; }
};

// The server to connect to: the setting, else this computer's name.
std::string ServerName(const platform::Ports& ports);
std::string ServerName(platform::Settings& settings, platform::System& system);

struct ServerVersion {
  int major = 8;  // 8 for 2000, 9 for 2005, ... 16 for 2022
  bool namedInstance = false;
  int minor = 0;
};

// The connected server's version, from kServerVersionQuery alone. Raises platform::DatabaseError
// when the server does not answer with a readable one.
ServerVersion ReadServerVersion(platform::Connection& connection);

// The facts of the connected server named `server`. Raises platform::DatabaseError when the
// server does not answer with a version, or a server other than a 2000 default instance with
// its data folder.
ServerFacts ReadServerFacts(platform::Connection& connection, const std::string& server,
                            const std::string& computer);

}  // namespace catalogue
