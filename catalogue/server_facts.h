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

// What the scripts need to know of the server they run against.
struct ServerFacts {
  // 8 for 2000, 9 for 2005, ... 16 for 2022.
  int majorVersion = 8;
  // Given to every client line with -S; empty for the server named after this computer.
  std::string scriptServer;
  // The server's own data folder, for the restore's files; nullopt on a 2000 default instance,
  // whose folder is the one under the program-files folder.
  std::optional<std::string> dataFolder;
};

// The server to connect to: the setting, else this computer's name.
std::string ServerName(const platform::Ports& ports);
std::string ServerName(platform::Settings& settings, platform::System& system);

// The facts of the connected server named `server`. Raises platform::DatabaseError when the
// server does not answer with a version.
ServerFacts ReadServerFacts(platform::Connection& connection, const std::string& server,
                            const std::string& computer);

}  // namespace catalogue
