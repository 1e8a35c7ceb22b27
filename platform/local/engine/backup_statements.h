// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "platform/local/engine/procedure_arguments.h"
#include "platform/local/engine/sql_statement.h"
#include "platform/local/engine/statement_context.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {

// sp_addumpdevice @devtype, @logicalname, @physicalname
void RunAddDumpDevice(const StatementContext& context, const ProcedureArguments& arguments);
// sp_dropdevice @logicalname
void RunDropDevice(const StatementContext& context, const ProcedureArguments& arguments);

void RunBackup(const StatementContext& context, const BackupStatement& statement);
void RunFileList(const StatementContext& context, const FileListStatement& statement);
void RunHeaderOnly(const StatementContext& context, const HeaderOnlyStatement& statement);
void RunRestore(const StatementContext& context, const RestoreStatement& statement);
// Reads the whole set and checks it as the instance's server does, changing nothing.
void RunVerify(const StatementContext& context, const VerifyStatement& statement);

// What the server adds after the cause when a backup or restore statement fails (3013 naming
// the operation); nullopt for any other statement.
std::optional<ServerError> EndingOf(const SqlStatement& statement);

}  // namespace platform::local
