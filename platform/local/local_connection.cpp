#include "platform/local/local_connection.h"

#include "common/text.h"
#include "platform/local/storage/instance.h"
#include "platform/local/engine/local_server.h"

namespace platform::local {

namespace {
constexpr const char* kCurrentDatabase = "master";
}  // namespace

LocalConnection::LocalConnection() : LocalConnection(DefaultInstanceFolder()) {}

LocalConnection::LocalConnection(std::filesystem::path instanceFolder)
    : instanceFolder_(std::move(instanceFolder)) {}

LocalConnection::~LocalConnection() = default;

void LocalConnection::Open(const std::string& connectionString) {
  if (common::IsBlank(connectionString)) {
    throw platform::DatabaseError("The connection string is empty.");
  }
  server_ = std::make_unique<LocalServer>(instanceFolder_);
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

LocalServer& LocalConnection::Server() const {
  if (!server_)
    throw platform::DatabaseError("Operation is not allowed when the object is closed.");
  return *server_;
}

}  // namespace platform::local
