// SPDX-License-Identifier: MIT
#include "platform/local/engine/transaction_rules.h"

#include <array>
#include <string_view>

#include "common/text.h"
#include "platform/local/engine/backup_statements.h"

namespace platform::local {
namespace {

std::optional<ServerError> ProcedureRefusal(const ProcedureCall& call) {
  constexpr std::array<std::string_view, 4> kChecking = {"sp_addlogin", "sp_defaultdb",
                                                         "sp_adduser", "sp_addrolemember"};
  for (std::string_view name : kChecking) {
    if (common::EqualsIgnoringAsciiCase(call.name, name)) {
      return ServerError(
          15002, 16, 1,
          "The procedure '" + std::string(name) + "' cannot be executed within a transaction.");
    }
  }
  if (common::EqualsIgnoringAsciiCase(call.name, "sp_change_users_login")) {
    return ServerError(15289, 16, 1,
                       "Terminating this procedure. Cannot have an open transaction when this is "
                       "run.");
  }
  return std::nullopt;
}

}  // namespace

std::optional<ServerError> RefusalInTransaction(const SqlStatement& statement, int majorVersion,
                                                bool transactionOpen, bool implicitTransactions) {
  if (!transactionOpen && !implicitTransactions) return std::nullopt;
  if (std::holds_alternative<CreateDatabaseStatement>(statement)) {
    return ServerError(226, 16, 6,
                       "CREATE DATABASE statement not allowed within multi-statement transaction.");
  }
  if (std::holds_alternative<DropDatabaseStatement>(statement)) {
    return ServerError(574, 16, 0,
                       "DROP DATABASE statement cannot be used inside a user transaction.");
  }
  if (const auto ending = EndingOf(statement)) {
    return ServerError(3021, 16, 0,
                       "Cannot perform a backup or restore operation within a transaction.")
        .FollowedBy(*ending);
  }
  const auto* call = std::get_if<ProcedureCall>(&statement);
  if (call && majorVersion == 8 && transactionOpen) return ProcedureRefusal(*call);
  return std::nullopt;
}

bool ChangesCatalogueOnly(const SqlStatement& statement) {
  return std::holds_alternative<ProcedureCall>(statement);
}

bool BeginsImplicitTransaction(const SqlStatement& statement, int majorVersion) {
  if (const auto* select = std::get_if<SelectStatement>(&statement)) {
    return select->query.from.has_value();
  }
  if (std::holds_alternative<ListDatabasesStatement>(statement)) return true;
  return majorVersion > 8 && ChangesCatalogueOnly(statement);
}

}  // namespace platform::local
