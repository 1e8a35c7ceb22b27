// SPDX-License-Identifier: MIT
#include "wire_fixture.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include "catalogue/database_list.h"

namespace test {

// Gives a test one database instance reachable two ways on the same folder: in process through the
// engine, and over a loopback port through the server process. The constructor opens the engine,
// adds the login through it and only then starts the server, so the login is there before a client
// can connect. LoggedIn and SqlLogin use that login over the port, while the dump device and
// backup helpers work through the engine.
std::string ListQuery() {
  return std::string(catalogue::kDatabaseListQuery);
}

std::string SqlLogin(std::uint16_t port, const std::string& password) {
  return "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(port) + ";UID=" + kLogin +
         ";PWD=" + password + ";";
}

WireInstance::WireInstance(const std::string& version, const std::string& instanceName,
                           std::vector<std::string> serverArguments)
    : folder_(root_.Path() / "server") {
  // LocalServer gets the version and name through the environment, so they are set before it is
  // built. Unsetting them before ServerProcess starts keeps them out of its environment.
  qputenv("UTILBD_SERVER_VERSION", QByteArray::fromStdString(version));
  if (!instanceName.empty())
    qputenv("UTILBD_INSTANCE_NAME", QByteArray::fromStdString(instanceName));
  engine_ = std::make_unique<platform::local::LocalServer>(folder_);
  qunsetenv("UTILBD_SERVER_VERSION");
  qunsetenv("UTILBD_INSTANCE_NAME");
  engine_->Run(std::string("EXEC SP_ADDLOGIN '") + kLogin + "', '" + kPassword + "'", {}, "master");
  server_ = std::make_unique<ServerProcess>(folder_.string(), std::move(serverArguments));
}

WireInstance::~WireInstance() {
#ifdef _WIN32
  // Killed there (ServerProcess::Stop): its status tells nothing.
  server_->Stop();
#else
  EXPECT_EQ(server_->Stop(), 0) << server_->Log();
#endif
}

std::unique_ptr<WireClient> WireInstance::LoggedIn(LoginRequest request) {
  // Only VELMORA's empty password is filled in; another user's goes out empty.
  if (request.password.empty() && request.user == kLogin) request.password = kPassword;
  auto client = std::make_unique<WireClient>(Port());
  client->PreLogin();
  const std::vector<Token> tokens = client->Login(request);
  EXPECT_EQ(OfType(tokens, 0xAD).size(), 1u) << "no LOGINACK";
  return client;
}

std::string WireInstance::AddDumpDevice(const std::string& database) {
  const std::string file = (folder_ / (database + ".bak")).string();
  engine_->Run("EXEC SP_ADDUMPDEVICE 'DISK', '" + database + "DEV', '" + file + "'", {}, "master");
  return file;
}

std::string WireInstance::BackupOf(const std::string& database) {
  const std::string file = AddDumpDevice(database);
  engine_->Run("BACKUP DATABASE " + database + " TO " + database + "DEV", {}, "master");
  return file;
}

}  // namespace test
