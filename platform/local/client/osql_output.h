// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/local/engine/local_server.h"
#include "platform/local/engine/statement_context.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {

// "Msg N, Level L, State S, Server NAME, Line N" and the message's text, each line ended.
std::string FormatServerMessage(const ServerMessage& message, const std::string& serverName,
                                int line);

// For each of the error's messages, FormatServerMessage at the message's line.
std::string FormatServerError(const ServerError& error, const std::string& serverName);

// The rows as a table, then "(N rows affected)".
std::string FormatRows(const platform::RowSet& rows);

// The informational messages, then the rows as a table and "(N rows affected)".
std::string FormatReply(const ServerReply& reply);

// Each statement of the batch in turn: its reply, or its error.
std::string FormatBatch(const BatchReply& batch, const std::string& serverName);

}  // namespace platform::local
