// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/local/engine/sql_statement.h"
#include "platform/local/engine/statement_context.h"

namespace platform::local {

// Runs one of the server's system procedures, after checking its number of arguments.
void RunProcedure(const StatementContext& context, const ProcedureCall& call);

// A system procedure's name as the server spells it and its parameters' names ("@loginame"),
// in the order its arguments take.
struct ProcedureSignature {
  std::string name;
  std::vector<std::string> parameters;
};

// Raises ServerError 2812 for a name that is not a system procedure's.
ProcedureSignature SignatureOf(const std::string& name);

}  // namespace platform::local
