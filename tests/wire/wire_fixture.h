// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../local/temporary_instance.h"
#include "platform/local/engine/local_server.h"
#include "server_process.h"
#include "wire_client.h"

namespace test {

inline constexpr const char* kLogin = "VELMORA";
inline constexpr const char* kPassword = "Segredo1";

// The stand-in's list query, as the program sends it.
std::string ListQuery();

// An ODBC connection string to FreeTDS's driver on this port, logging in as VELMORA.
std::string SqlLogin(std::uint16_t port, const std::string& password = kPassword);

// A fresh instance playing a server version (and instance name), with the login VELMORA, served
// by utilbd-server on a free loopback port while the test also opens it in process.
class WireInstance {
 public:
  explicit WireInstance(const std::string& version = "8.00.2039",
                        const std::string& instanceName = "",
                        std::vector<std::string> serverArguments = {});
  // Stops the server, which must end cleanly (under the sanitizers: without a finding); on
  // Windows it is killed.
  ~WireInstance();

  platform::local::LocalServer& Engine() { return *engine_; }
  const std::filesystem::path& Folder() const { return folder_; }
  ServerProcess& Server() { return *server_; }
  std::uint16_t Port() const { return server_->Port(); }

  // A client past PRELOGIN and LOGIN7 as VELMORA (or as the request says).
  std::unique_ptr<WireClient> LoggedIn(LoginRequest request = {});

  // The dump device "<database>DEV" on the file "<database>.bak" in the instance's folder, added
  // in process; returns the file.
  std::string AddDumpDevice(const std::string& database);
  // The database backed up in process to that device; returns the file.
  std::string BackupOf(const std::string& database);

 private:
  TemporaryFolder root_;
  std::filesystem::path folder_;
  std::unique_ptr<platform::local::LocalServer> engine_;
  std::unique_ptr<ServerProcess> server_;
};

}  // namespace test
