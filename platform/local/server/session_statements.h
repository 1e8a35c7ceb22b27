// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/local/tds/tds_tokens.h"

namespace platform::local::tds {

// What a connection's own statements may read of it.
struct SessionFacts {
  int spid = 0;
  std::string serverName;
  std::string productVersion;
  std::string database;
};

// The answer to a statement about the connection itself, which a driver sends on its own:
// SET options (accepted and kept by no one: the engine has none), USE, and SELECT of @@SPID,
// @@VERSION, @@SERVERNAME, @@TRANCOUNT, @@LANGUAGE or @@MAX_PRECISION.
struct SessionAnswer {
  std::vector<Column> columns;  // empty when the statement returns no row
  std::vector<std::optional<std::string>> row;
  std::optional<std::string> useDatabase;
};

// nullopt for any other batch, which the engine runs.
std::optional<SessionAnswer> AnswerSessionStatement(const std::string& batch,
                                                    const SessionFacts& facts);

}  // namespace platform::local::tds
