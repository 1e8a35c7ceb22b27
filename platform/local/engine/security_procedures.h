// SPDX-License-Identifier: MIT
#pragma once

#include "platform/local/engine/procedure_arguments.h"
#include "platform/local/engine/statement_context.h"

namespace platform::local {

// sp_addlogin @loginame, @passwd, @defdb, @deflanguage
void RunAddLogin(const StatementContext& context, const ProcedureArguments& arguments);
// sp_defaultdb @loginame, @defdb
void RunDefaultDatabase(const StatementContext& context, const ProcedureArguments& arguments);
// sp_adduser @loginame, in the current database
void RunAddUser(const StatementContext& context, const ProcedureArguments& arguments);
// sp_addrolemember @rolename, @membername, in the current database
void RunAddRoleMember(const StatementContext& context, const ProcedureArguments& arguments);
// sp_change_users_login 'Update_One', @UserNamePattern, @LoginName, in the current database
void RunChangeUsersLogin(const StatementContext& context, const ProcedureArguments& arguments);

}  // namespace platform::local
