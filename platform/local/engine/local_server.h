// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

#include "platform/database.h"
#include "platform/local/engine/statement_context.h"
#include "platform/local/storage/catalogue.h"

namespace platform::local {

// The stand-in server's engine, run in the caller's process on an instance folder. Every
// failure is a ServerError in the real server's words.
class LocalServer {
 public:
  // Opens the instance, creating it on first use. A statement waits up to lockWait for the
  // catalogue.
  explicit LocalServer(const std::filesystem::path& instance,
                       std::chrono::milliseconds lockWait = kCatalogueLockWait);

  // Checks a server login's password (SQL Server authentication) and returns the login's
  // default database. Raises error 18456.
  std::string CheckLogin(const std::string& login, const std::string& password);

  // The database's name as the server stores it. Raises error 911.
  std::string DatabaseName(const std::string& name);

  // Runs one statement; the current database serves the procedures that work inside one. With a
  // sink, the messages that report progress reach it as the work goes. `cancelled` is asked at
  // every chunk of long work; true stops it with StatementCancelled.
  ServerReply Run(const std::string& statement, const platform::Parameters& parameters,
                  const std::string& currentDatabase, MessageSink sink = {},
                  std::function<bool()> cancelled = {});

  const std::filesystem::path& InstanceFolder() const { return instance_; }

 private:
  void ReplaceOutdatedHash(const std::string& login, const std::string& password);

  std::filesystem::path instance_;
  Catalogue catalogue_;
};

}  // namespace platform::local
