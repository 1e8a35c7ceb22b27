// SPDX-License-Identifier: MIT
#pragma once

#include "platform/local/engine/sql_statement.h"
#include "platform/local/engine/statement_context.h"

namespace platform::local {

// Runs one of the server's system procedures, after checking its number of arguments.
void RunProcedure(const StatementContext& context, const ProcedureCall& call);

}  // namespace platform::local
