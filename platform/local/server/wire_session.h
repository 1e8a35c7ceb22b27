// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/local/server/login_gate.h"
#include "platform/local/server/login_throttle.h"

namespace platform::local {

struct SessionSettings {
  std::filesystem::path instance;
  bool allowEmptyPassword = false;
  int readTimeoutMs = 30000;   // for the rest of a packet once its first byte came
  int writeTimeoutMs = 30000;  // a client that reads nothing of a reply that long is dropped
  std::size_t largestRequest = 4 * 1024 * 1024;  // a batch or RPC request, in bytes
};

// Serves one client from its LOGIN7, checked against the instance's logins (failures slowed by
// `throttle`), to the end of its connection: its batches, RPCs and attentions, run in the
// engine. Returns the connection's log line (peer, login, outcome; never a password), with what
// the client sent escaped.
std::string ServeConnection(Arrival arrival, const SessionSettings& settings, int spid,
                            LoginThrottle& throttle);

// Tells a client that came while `largest` connections were served what the server tells it
// then (error 17809), and closes. Returns the log line.
std::string RefuseConnection(Arrival arrival, std::size_t largest);

}  // namespace platform::local
