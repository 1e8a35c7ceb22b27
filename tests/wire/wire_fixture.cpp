// SPDX-License-Identifier: MIT
#include "wire_fixture.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include "catalogue/database_list.h"

namespace test {

std::string ListQuery() {
  return std::string(catalogue::kDatabaseListQuery);
}

WireInstance::WireInstance(const std::string& version, const std::string& instanceName,
                           std::vector<std::string> serverArguments)
    : folder_(root_.Path() / "server") {
  qputenv("UTILBD_SERVER_VERSION", QByteArray::fromStdString(version));
  if (!instanceName.empty())
    qputenv("UTILBD_INSTANCE_NAME", QByteArray::fromStdString(instanceName));
  engine_ = std::make_unique<platform::local::LocalServer>(folder_);
  qunsetenv("UTILBD_SERVER_VERSION");
  qunsetenv("UTILBD_INSTANCE_NAME");
  engine_->Run(std::string("EXEC SP_ADDLOGIN '") + kLogin + "', '" + kPassword + "'", {}, "master");
  server_ = std::make_unique<ServerProcess>(folder_.string(), std::move(serverArguments));
}

std::unique_ptr<WireClient> WireInstance::LoggedIn(LoginRequest request) {
  if (request.password.empty() && request.user == kLogin) request.password = kPassword;
  auto client = std::make_unique<WireClient>(Port());
  client->PreLogin();
  const std::vector<Token> tokens = client->Login(request);
  EXPECT_EQ(OfType(tokens, 0xAD).size(), 1u) << "no LOGINACK";
  return client;
}

}  // namespace test
