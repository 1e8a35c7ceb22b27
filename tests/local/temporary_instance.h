// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/local/engine/local_server.h"

namespace test {

// A fresh, empty folder under the system's temporary folder, removed again at the end.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The texts of a reply's messages.
std::vector<std::string> Texts(const platform::local::ServerReply& reply);

// A stand-in server on its own fresh instance folder (a "server" subfolder of a temporary one).
class TemporaryInstance {
 public:
  TemporaryInstance();

  const std::filesystem::path& Root() const { return folder_.Path(); }
  const std::filesystem::path& Folder() const { return instance_; }
  platform::local::LocalServer& Server() { return server_; }

  // Runs a statement as the administrator in master or the given database.
  platform::local::ServerReply Run(const std::string& statement,
                                   const std::string& database = "master");
  // The number of the server error the statement raises, or 0 when it succeeds.
  int ErrorNumberOf(const std::string& statement, const std::string& database = "master");

 private:
  TemporaryFolder folder_;
  std::filesystem::path instance_;
  platform::local::LocalServer server_;
};

}  // namespace test
