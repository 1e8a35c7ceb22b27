// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/local/storage/catalogue.h"

namespace platform::local {

using platform::MessageSink;

// What a statement gives back: rows when it is a query, and the server's informational messages.
struct ServerReply {
  bool hasRows = false;
  platform::RowSet rows;
  std::vector<std::string> messages;
  // With a sink, messages sent through Inform go to it at once instead of into messages.
  MessageSink sink;
  // Asked at every chunk of long work (a backup's, a restore's, a verify's); true stops it.
  std::function<bool()> cancelled;

  void Inform(const std::string& message);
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
