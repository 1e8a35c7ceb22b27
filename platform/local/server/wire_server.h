// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/server/net_socket.h"
#include "platform/local/server/wire_session.h"

namespace platform::local {

struct WireServerSettings {
  SessionSettings session;
  std::vector<std::string> addresses = {"127.0.0.1", "::1"};
  std::uint16_t port = 0;         // 0: a free one
  std::uint16_t browserPort = 0;  // 0: no browser
  std::size_t largestConnectionCount = 256;
};

using LogLine = std::function<void(const std::string&)>;

// Listens on the addresses (a missing ::1 is a warning, a missing first address an error) and
// serves each client on a thread of its own, at most largestConnectionCount at once; a named
// instance's browser answers on UDP. Every connection ends with one log line.
class WireServer {
 public:
  WireServer(const WireServerSettings& settings, LogLine log);
  // Cuts every open connection and waits for their threads.
  ~WireServer();

  std::uint16_t Port() const { return port_; }
  bool HasBrowser() const { return browser_.Valid(); }

  // Serves until `stop` becomes true (checked a few times a second).
  void Run(const std::atomic<bool>& stop);

 private:
  void Admit(const net::Socket& listener);
  void AnswerBrowser();

  WireServerSettings settings_;
  LogLine log_;
  std::vector<net::Socket> listeners_;
  net::Socket browser_;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::map<int, std::shared_ptr<net::Socket>> open_;  // by SPID, while its thread serves it
  std::atomic<std::size_t> active_{0};
  std::atomic<int> nextSpid_{51};
};

}  // namespace platform::local
