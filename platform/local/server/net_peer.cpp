// SPDX-License-Identifier: MIT
#include "platform/local/server/net_socket.h"

namespace platform::local::net {

// Puts an address holding a colon in brackets, so the port's colon stands apart.
std::string Peer::Text() const {
  const bool v6 = address.find(':') != std::string::npos;
  return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

}  // namespace platform::local::net
