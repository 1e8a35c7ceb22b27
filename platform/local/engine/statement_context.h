// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/local/engine/sql_type.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {

using platform::MessageSink;

// A change of the connection's transaction, as the client is told of it: the transaction's
// descriptor, begun, committed or rolled back.
struct TransactionChange {
  enum class Kind { kBegun, kCommitted, kRolledBack };
  Kind kind;
  std::uint64_t descriptor;
};

// What a statement gives back: rows when it is a query, and the server's informational messages.
struct ServerReply {
  bool hasRows = false;
  platform::RowSet rows;
  std::vector<SqlType> types;  // one a column; empty: by the columns' names
  std::vector<ServerMessage> messages;
  // With a sink, messages sent through Inform go to it at once instead of into messages.
  MessageSink sink;
  // Asked at every chunk of long work (a backup's, a restore's, a verify's); true stops it.
  std::function<bool()> cancelled;
  // USE: the database left, and the one now current.
  std::optional<std::pair<std::string, std::string>> databaseChange;
  std::vector<TransactionChange> transactionChanges;

  void Inform(const ServerMessage& message);
  // Raises StatementCancelled when the client has cancelled.
  void StopIfCancelled() const;
};

// A statement stopped because its client cancelled it; what it had begun is undone as after
// any failure.
class StatementCancelled : public std::runtime_error {
 public:
  StatementCancelled() : std::runtime_error("cancelado pelo cliente") {}
};

// What a running statement may use.
struct StatementContext {
  Catalogue& catalogue;
  const std::filesystem::path& instance;
  const std::string& currentDatabase;
  ServerReply& reply;
};

// The current database's record; raises ServerError 911 when it is gone.
DatabaseRecord RequireCurrentDatabase(const StatementContext& context);

// Whether the catalogue names a database of that name, in a read transaction of its own. True
// when it cannot tell, so that a database's lock file is kept rather than retired in error.
bool DatabaseExists(const StatementContext& context, const std::string& name) noexcept;

}  // namespace platform::local
