// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

#include "platform/local/engine/select_query.h"
#include "platform/local/engine/statement_context.h"
#include "platform/local/storage/server_identity.h"

namespace platform::local {

// What a query may read of its connection.
struct SessionFacts {
  const std::filesystem::path& instance;
  const ServerIdentity& identity;
  const std::string& database;
  const std::string& login;
  int spid;
  int transactionCount;
};

// Answers a SELECT of constants, the server's variables and functions and, with FROM, one of the
// catalogue's views (catalogue_views.h), with the server's column names and types. The query is
// turned into SQLite's own SQL only from what the grammar read: its values are bound, never
// spliced, so nothing but a read of those views reaches SQLite. With metadataOnly (SET FMTONLY
// ON) the columns come without rows. Raises the server's errors (207, 208, 263, 137, 195...).
void RunSelect(Catalogue& catalogue, const SessionFacts& session, const SelectQuery& query,
               bool metadataOnly, ServerReply& reply);

}  // namespace platform::local
