// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/local/server/net_socket.h"

namespace platform::local {

struct SessionSettings {
  std::filesystem::path instance;
  bool allowEmptyPassword = false;
  int loginTimeoutMs = 30000;                    // for the whole login, and within a packet
  std::size_t largestRequest = 4 * 1024 * 1024;  // a batch or RPC request, in bytes
};

// Serves one client to the end of its connection: PRELOGIN, LOGIN7 checked against the
// instance's logins, then its batches, RPCs and attentions, run in the engine. Returns the
// connection's log line (peer, login, outcome; never a password).
std::string ServeConnection(const net::Socket& socket, const net::Peer& peer,
                            const SessionSettings& settings, int spid);

}  // namespace platform::local
