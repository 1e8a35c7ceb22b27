// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/local/engine/statement_context.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {

// "Msg N, Level L, State S, Server NAME, Line N" and the message's text, each line ended.
std::string FormatServerMessage(const ServerMessage& message, const std::string& serverName,
                                int line);

// For each of the error's messages, FormatServerMessage on line 1.
std::string FormatServerError(const ServerError& error, const std::string& serverName);

// The rows as a table, then "(N rows affected)".
std::string FormatRows(const platform::RowSet& rows);

// The informational messages, then the rows as a table and "(N rows affected)".
std::string FormatReply(const ServerReply& reply);

}  // namespace platform::local
