// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/database.h"

namespace platform::local {

class LocalServer;

// A connection to the stand-in server, run in this process, with master as its current
// database. It logs in as the server's administrator (Windows authentication), or, when the
// connection string names a "User ID", as that login once its "Password" is checked.
class LocalConnection final : public platform::Connection {
 public:
  LocalConnection();  // on DefaultInstanceFolder()
  explicit LocalConnection(std::filesystem::path instanceFolder);
  ~LocalConnection() override;

  // Any non-empty OLE DB connection string whose data source reaches the instance
  // (ReachesInstance); creates the instance on first use.
  void Open(const std::string& connectionString) override;
  bool IsConnected() const override;
  platform::RowSet Fetch(const std::string& statement,
                         const platform::Parameters& parameters) override;
  void Execute(const std::string& statement, const platform::Parameters& parameters) override;
  // Each message as the engine sends it: progress while the statement runs.
  void ExecuteWithMessages(const std::string& statement,
                           const platform::MessageSink& onMessage) override;

 private:
  LocalServer& Server() const;

  std::filesystem::path instanceFolder_;
  std::unique_ptr<LocalServer> server_;
};

}  // namespace platform::local
