// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "platform/local/engine/sql_statement.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {

// The server's refusal of a statement inside a transaction (or, for those that must run on
// their own, with IMPLICIT_TRANSACTIONS on): CREATE DATABASE 226, DROP DATABASE 574, every
// BACKUP and RESTORE 3021 (then 3013); on 2000 the security procedures, which check
// @@TRANCOUNT themselves (15002; sp_change_users_login 15289). nullopt when it may run.
std::optional<ServerError> RefusalInTransaction(const SqlStatement& statement, int majorVersion,
                                                bool transactionOpen, bool implicitTransactions);

// Whether the statement changes the catalogue alone, so that a transaction can hold its
// changes until COMMIT and undo them at ROLLBACK: the procedures.
bool ChangesCatalogueOnly(const SqlStatement& statement);

// Whether IMPLICIT_TRANSACTIONS ON begins a transaction for it: a read of a catalogue view, and
// (from 2005, whose procedures do not turn the option off) a procedure that changes the
// catalogue.
bool BeginsImplicitTransaction(const SqlStatement& statement, int majorVersion);

}  // namespace platform::local
