// SPDX-License-Identifier: MIT
#include "platform/local/engine/statement_context.h"

#include "platform/local/storage/server_error.h"

namespace platform::local {

void ServerReply::StopIfCancelled() const {
  if (cancelled && cancelled()) throw StatementCancelled();
}

void ServerReply::Inform(const ServerMessage& message) {
  if (sink) {
    sink(message.text);
  } else {
    messages.push_back(message);
  }
}

DatabaseRecord RequireCurrentDatabase(const StatementContext& context) {
  auto database = context.catalogue.FindDatabase(context.currentDatabase);
  if (!database) throw errors::NoSuchDatabase(context.currentDatabase);
  return *database;
}

bool DatabaseExists(const StatementContext& context, const std::string& name) noexcept {
  try {
    // Opened inside the try, so that a failure to begin is caught too; an exception leaving a
    // noexcept function ends the program.
    SqliteTransaction look(context.catalogue.Sql(), SqliteTransaction::Kind::kRead);
    return context.catalogue.FindDatabase(name).has_value();
  } catch (...) {
    return true;
  }
}

}  // namespace platform::local
