// SPDX-License-Identifier: MIT
#include "platform/local/local_connection.h"

#include "common/connection_attributes.h"
#include "common/text.h"
#include "platform/local/engine/local_server.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_identity.h"

namespace platform::local {

namespace {

// Serves the platform's connection interface from a LocalServer in this process. Open builds a
// server over the instance folder, checks the data source and any SQL login against it, and only
// then keeps it in server_; that pointer being set is what counts as connected. Fetch, Execute and
// ExecuteWithMessages reach the server through Server(), which throws until an Open has succeeded,
// and hand it the database name below with each statement.
constexpr const char* kCurrentDatabase = "master";

}  // namespace

LocalConnection::LocalConnection() : LocalConnection(DefaultInstanceFolder()) {}

LocalConnection::LocalConnection(std::filesystem::path instanceFolder)
    : instanceFolder_(std::move(instanceFolder)) {}

// Defaulted here, where LocalServer is a complete type: the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
LocalConnection::~LocalConnection() = default;

void LocalConnection::Open(const std::string& connectionString) {
  if (common::IsBlank(connectionString)) {
    throw platform::DatabaseError("The connection string is empty.");
  }
  // Held in a local until the checks below pass, so an Open that throws leaves server_ as it was:
  // null after a first attempt, the earlier server after a later one.
  auto server = std::make_unique<LocalServer>(instanceFolder_);
  const std::string dataSource =
      common::OleDbAttribute(connectionString, "Data Source").value_or("");
  if (!ReachesInstance(dataSource, ReadServerIdentity(server->InstanceFolder()))) {
    throw platform::DatabaseError(
        "[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not "
        "exist or access denied.");
  }
  // A SQL login is checked as the server checks it; without one the connection is trusted.
  if (const auto login = common::OleDbAttribute(connectionString, "User ID")) {
    server->CheckLogin(*login, common::OleDbAttribute(connectionString, "Password").value_or(""));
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
  for (const ServerMessage& message :
       Server().Run(statement, {}, kCurrentDatabase, onMessage).messages) {
    onMessage(message.text);
  }
}

LocalServer& LocalConnection::Server() const {
  if (!server_)
    throw platform::DatabaseError("Operation is not allowed when the object is closed.");
  return *server_;
}

}  // namespace platform::local
