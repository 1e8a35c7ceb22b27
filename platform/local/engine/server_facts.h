// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/local/engine/statement_context.h"

namespace platform::local {

// Answers what the program asks of the server itself, in any letter case and spacing: its
// version and instance name (SERVERPROPERTY), its default data folder (SERVERPROPERTY, NULL
// before 2012), and master's primary data file from
// master..sysfiles or, on 2005 and later, sys.master_files (a 2000 server does not know it:
// error 208). nullopt for any other statement.
std::optional<ServerReply> AnswerServerFact(const std::filesystem::path& instance,
                                            const std::string& statement);

// True when the instance plays SQL Server 2000 (MSDE 2000), whose statements lack what 2005
// added.
bool PlaysSqlServer2000(const std::filesystem::path& instance);

}  // namespace platform::local
