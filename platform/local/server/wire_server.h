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
  std::uint16_t port = 0;                    // 0: a free one
  std::uint16_t browserPort = 0;             // 0: no browser
  std::size_t largestConnectionCount = 256;  // logged-in clients
  int loginTimeoutMs = 5000;                 // from connecting to a whole LOGIN7
  std::size_t largestPendingCount = 4096;    // clients not yet logged in
};

// Listens on the addresses (a missing ::1 is a warning, a missing first address an error). One
// thread takes every client through PRELOGIN, TLS and LOGIN7 without waiting on any (the login
// gate); each client with a whole LOGIN7 then gets a thread of its own, at most
// largestConnectionCount at once, beyond which it is told the server is full (17809). A 2005 or
// later instance encrypts with its certificate, made on first start. A named instance's browser
// answers on UDP. Every connection ends with one log line.
class WireServer {
 public:
  WireServer(const WireServerSettings& settings, LogLine log);
  // Cuts every open connection and waits for their threads.
  ~WireServer();

  std::uint16_t Port() const { return port_; }
  // The addresses it could listen on.
  const std::vector<std::string>& Addresses() const { return bound_; }
  bool HasBrowser() const { return browser_.Valid(); }
  // The certificate's SHA-256 fingerprint; empty when the server does not encrypt.
  std::string TlsFingerprint() const;

  // Serves until `stop` becomes true (checked a few times a second).
  void Run(const std::atomic<bool>& stop);

 private:
  void Admit(const net::Socket& listener);
  void Start(Arrival arrival);
  void AnswerBrowser();

  WireServerSettings settings_;
  LogLine log_;
  std::vector<net::Socket> listeners_;
  std::vector<std::string> bound_;
  net::Socket browser_;
  std::uint16_t port_ = 0;
  std::shared_ptr<tls::ServerContext> tls_;
  std::unique_ptr<LoginGate> gate_;
  LoginThrottle throttle_;
  std::mutex mutex_;
  std::map<int, std::shared_ptr<net::Socket>> open_;  // by SPID, while its thread serves it
  std::atomic<std::size_t> active_{0};                // connections, for the bound
  std::atomic<std::size_t> threads_{0};  // until their last log line, for the destructor
  std::atomic<int> nextSpid_{51};
};

}  // namespace platform::local
