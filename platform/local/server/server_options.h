// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::local {

enum class ServerRequest { kServe, kShowHelp, kShowVersion };

// The command line of utilbd-server.
struct ServerOptions {
  ServerRequest request = ServerRequest::kServe;
  std::optional<std::uint16_t> port;         // else 1433, or a free one for a named instance
  std::optional<std::uint16_t> browserPort;  // else 1434 for a named instance
  std::vector<std::string> addresses;        // else 127.0.0.1 and ::1
  bool allowEmptyPassword = false;
  int loginTimeoutSeconds = 5;
  int writeTimeoutSeconds = 30;
  std::size_t largestConnectionCount = 256;
};

// A command line the server does not accept; what() names what is wrong.
class ServerUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the program's name. Raises ServerUsageError.
ServerOptions ParseServerOptions(const std::vector<std::string>& arguments);

// True for 127.0.0.0/8 and ::1.
bool IsLoopback(const std::string& address);

extern const char* const kServerUsage;

}  // namespace platform::local
