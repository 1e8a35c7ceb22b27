// SPDX-License-Identifier: MIT
#pragma once

#include "platform/local/engine/sql_statement.h"
#include "platform/local/engine/statement_context.h"

namespace platform::local {

void RunListDatabases(const StatementContext& context);
// Raises ServerError when the name is taken or a file exists at either path.
void RunCreateDatabase(const StatementContext& context, const CreateDatabaseStatement& statement);
// Raises ServerError for unknown names and system databases.
void RunDropDatabase(const StatementContext& context, const DropDatabaseStatement& statement);

}  // namespace platform::local
