#pragma once

#include "platform/local/sql_statement.h"
#include "platform/local/statement_context.h"

namespace platform::local {

// Runs one of the server's system procedures, after checking its number of arguments.
void RunProcedure(const StatementContext& context, const ProcedureCall& call);

}  // namespace platform::local
