// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/database.h"

namespace platform::sql {

// A message of the server, or of the driver, as the ODBC driver hands it on. A driver that does
// not pass a message's level, state or line leaves it empty.
struct OdbcMessage {
  int number = 0;  // the server's message number; 0 for PRINT and for the driver's own messages
  std::optional<int> level;
  std::optional<int> state;
  std::optional<int> line;
  std::string server;  // the server that sent it, where the driver tells
  std::string text;    // without the driver's "[vendor][component]" prefixes
  bool error = false;  // false for an informational message (SQLSTATE 01...)
};

// A connection that could not be opened; what() is its first message's text.
class OdbcConnectFailure : public platform::DatabaseError {
 public:
  explicit OdbcConnectFailure(std::vector<OdbcMessage> messages);
  const std::vector<OdbcMessage>& Messages() const { return messages_; }

 private:
  std::vector<OdbcMessage> messages_;
};

// One connection through the ODBC driver manager's own API (unixODBC), with the wide calls, so
// that texts reach the server as UTF-16 whatever the driver's narrow character set. Unlike Qt's
// driver it hands on every message the server sends, with its number.
class OdbcSession {
 public:
  // Connects without a prompt. Raises OdbcConnectFailure.
  explicit OdbcSession(const std::string& connectionString);
  ~OdbcSession();
  OdbcSession(const OdbcSession&) = delete;
  OdbcSession& operator=(const OdbcSession&) = delete;

  // Runs a batch to its end: every message and every result set, in the order the driver gives
  // them. Returns false when the server or the driver reported an error.
  bool Run(const std::string& batch, const std::function<void(const OdbcMessage&)>& onMessage,
           const std::function<void(const RowSet&)>& onRows);

 private:
  void* environment_ = nullptr;
  void* connection_ = nullptr;
};

}  // namespace platform::sql
