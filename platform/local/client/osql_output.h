// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/local/engine/statement_context.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {

// For each of the error's messages, "Msg N, Level L, State S, Server NAME, Line 1" and its text,
// each line ended.
std::string FormatServerError(const ServerError& error, const std::string& serverName);

// The informational messages, then the rows as a table and "(N rows affected)".
std::string FormatReply(const ServerReply& reply);

}  // namespace platform::local
