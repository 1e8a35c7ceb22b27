// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A failure of the server or of the client library, carrying its own message.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text values bound to the ":NAME" markers of a statement (NAME without the colon).
using Parameters = std::vector<std::pair<std::string, std::string>>;

// Every row a statement returned, copied out of the connection. Null values are nullopt.
struct RowSet {
  std::vector<std::string> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;
};

// Receives one informational message of the server ("10 percent processed.").
using MessageSink = std::function<void(const std::string&)>;

// The live connection to a server. Texts are UTF-8. Every call but IsConnected raises
// DatabaseError with the server's or the driver's message on failure.
class Connection {
 public:
  virtual ~Connection() = default;

  // Opens the connection described by an OLE DB style connection string, without a login prompt.
  virtual void Open(const std::string& connectionString) = 0;
  virtual bool IsConnected() const = 0;

  // Runs a statement and returns a local copy of all its rows.
  virtual RowSet Fetch(const std::string& statement, const Parameters& parameters) = 0;

  // Runs a statement as plain command text; any rows it returns are discarded.
  virtual void Execute(const std::string& statement, const Parameters& parameters) = 0;

  // Runs a statement as Execute does, to its very end, and hands the server's informational
  // messages to `onMessage`, in order, as far as the adapter sees them: as they arrive where it
  // can, otherwise once the statement has ended. The ODBC adapter sees none, so callers cannot
  // count on any message reaching `onMessage`.
  virtual void ExecuteWithMessages(const std::string& statement, const MessageSink& onMessage) = 0;
};

}  // namespace platform
