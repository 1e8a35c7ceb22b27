// SPDX-License-Identifier: MIT
#include "platform/local/local_connection.h"

#include "common/text.h"
#include "platform/local/engine/local_server.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_identity.h"

namespace platform::local {

namespace {

constexpr const char* kCurrentDatabase = "master";

// The value of "Data Source=" up to the next ";"; empty when absent.
std::string DataSource(const std::string& connectionString) {
  constexpr std::string_view kAttribute = "Data Source=";
  const std::size_t at = connectionString.find(kAttribute);
  if (at == std::string::npos) return {};
  const std::size_t start = at + kAttribute.size();
  return connectionString.substr(start, connectionString.find(';', start) - start);
}

}  // namespace

LocalConnection::LocalConnection() : LocalConnection(DefaultInstanceFolder()) {}

LocalConnection::LocalConnection(std::filesystem::path instanceFolder)
    : instanceFolder_(std::move(instanceFolder)) {}

LocalConnection::~LocalConnection() = default;

void LocalConnection::Open(const std::string& connectionString) {
  if (common::IsBlank(connectionString)) {
    throw platform::DatabaseError("The connection string is empty.");
  }
  auto server = std::make_unique<LocalServer>(instanceFolder_);
  if (!NamesInstance(DataSource(connectionString), ReadServerIdentity(server->InstanceFolder()))) {
    throw platform::DatabaseError(
        "[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not "
        "exist or access denied.");
  }
  server_ = std::move(server);
}

bool LocalConnection::IsConnected() const {
  return server_ != nullptr;
}

platform::RowSet LocalConnection::Fetch(const std::string& statement,
                                        const platform::Parameters& parameters) {
  return Server().Run(statement, parameters, kCurrentDatabase).rows;
}

void LocalConnection::Execute(const std::string& statement,
                              const platform::Parameters& parameters) {
  Server().Run(statement, parameters, kCurrentDatabase);
}

void LocalConnection::ExecuteWithMessages(const std::string& statement,
                                          const platform::MessageSink& onMessage) {
  // Progress reaches the sink as the work goes; the other messages come with the reply.
  for (const std::string& message :
       Server().Run(statement, {}, kCurrentDatabase, onMessage).messages) {
    onMessage(message);
  }
}

LocalServer& LocalConnection::Server() const {
  if (!server_)
    throw platform::DatabaseError("Operation is not allowed when the object is closed.");
  return *server_;
}

}  // namespace platform::local
