// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "catalogue/query.h"
#include "catalogue/server_facts.h"
#include "platform/ports.h"

namespace catalogue {

// The list query `adqDatabase`: nine lines, each followed by CR LF.
inline constexpr std::string_view kDatabaseListQuery =
    "SELECT\r\n"
    "   CATALOG_NAME\t= NAME,\r\n"
    "   DESCRIPTION\t= CONVERT(NVARCHAR(1),NULL)\r\n"
    "FROM\r\n"
    "   MASTER.DBO.SYSDATABASES\r\n"
    "WHERE\r\n"
    "   NAME NOT IN ('MASTER','MODEL','MSDB','TEMPDB')\r\n"
    "ORDER BY\r\n"
    "   NAME\r\n";

inline constexpr std::string_view kConnectionFailedMessage =
    "Não foi possível conectar ao banco de dados.";

// The short name of this computer; "localhost" when the platform cannot tell it.
std::string LocalComputerName(platform::System& system);

// Connects to the server (ServerName), through a trusted connection or the settings' SQL login,
// learns its facts and fills the database box with the upper-cased names of its user databases,
// selecting the first without a change event. On any failure it shows the fixed message, with
// what was tried in its details (for a login whose password is not set or cannot be read, a
// message saying so), requests termination and returns empty facts.
// `resetLogin` puts the login box on its first item.
ServerFacts LoadDatabaseList(const platform::Ports& ports, Query& adqDatabase,
                             const std::function<void()>& resetLogin);

}  // namespace catalogue
