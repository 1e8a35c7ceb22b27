// SPDX-License-Identifier: MIT
#include "temporary_instance.h"

#include <random>

#include "platform/local/storage/server_error.h"

namespace test {

// Provides a uniquely named temporary folder and a server running on an instance inside it, with
// helpers that turn replies and server errors into plain texts and numbers.
std::vector<std::string> Texts(const platform::local::ServerReply& reply) {
  std::vector<std::string> texts;
  for (const auto& message : reply.messages) texts.push_back(message.text);
  return texts;
}

TemporaryFolder::TemporaryFolder() {
  std::random_device random;
  // Two random numbers keep the folders of test programs running side by side apart.
  path_ = std::filesystem::temp_directory_path() /
          ("utilbd-local-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
  // The overload with an error code does not throw, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The server is declared last, so it is destroyed before its folder is removed.
TemporaryInstance::TemporaryInstance() : instance_(folder_.Path() / "server"), server_(instance_) {}

platform::local::ServerReply TemporaryInstance::Run(const std::string& statement,
                                                    const std::string& database) {
  return server_.Run(statement, {}, database);
}

int TemporaryInstance::ErrorNumberOf(const std::string& statement, const std::string& database) {
  try {
    Run(statement, database);
    return 0;
  } catch (const platform::local::ServerError& error) {
    return error.Number();
  }
}

}  // namespace test
