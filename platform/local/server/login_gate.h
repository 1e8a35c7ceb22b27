// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/server/net_socket.h"
#include "platform/local/server/tls_session.h"
#include "platform/local/storage/server_identity.h"
#include "platform/local/tds/tds_login.h"
#include "platform/local/tds/tds_packet.h"

namespace platform::local {

// A client past PRELOGIN (and the TLS handshake) whose LOGIN7 has arrived, for a session thread.
struct Arrival {
  std::shared_ptr<net::Socket> socket;
  net::Peer peer;
  ServerIdentity identity;
  tds::Bytes login7;
  // Kept when the client asked to encrypt the whole session; dropped after a login-only one.
  std::unique_ptr<tls::Session> tls;
  bool encryptedLogin = false;
};

struct LoginGateSettings {
  std::filesystem::path instance;
  int loginTimeoutMs = 5000;          // from accept to a whole LOGIN7
  std::size_t largestPending = 4096;  // beyond it the oldest waiting client is dropped
};

using LogLine = std::function<void(const std::string&)>;

// The clients not yet logged in, served by one thread without waiting on any of them: a
// connection here costs a socket and a few buffers, never a thread, and each has a deadline for
// PRELOGIN, the TLS handshake and LOGIN7 together.
class LoginGate {
 public:
  // `tls` is null where the server cannot encrypt (a 2000 instance keeps ENCRYPT_NOT_SUP anyway).
  LoginGate(LoginGateSettings settings, std::shared_ptr<tls::ServerContext> tls, LogLine log);
  ~LoginGate();

  void Add(net::Socket socket, const net::Peer& peer);
  // The sockets to watch, in the order Serve takes their indexes.
  std::vector<const net::Socket*> Watched() const;
  // Reads what the ready sockets (indexes into Watched) hold; returns the clients whose LOGIN7
  // is whole. Closes (with a log line) those that broke the protocol or went.
  std::vector<Arrival> Serve(const std::vector<std::size_t>& ready);
  // Drops those past their deadline; returns the milliseconds to the next deadline (-1: none).
  int Expire();

 private:
  struct Pending;
  void Close(std::list<std::unique_ptr<Pending>>::iterator at, const std::string& outcome);
  // The bytes a client sent: TLS records once the handshake is done, else packets.
  std::optional<Arrival> Consume(Pending& pending, const std::uint8_t* data, std::size_t size);
  std::optional<Arrival> Gather(Pending& pending, const std::uint8_t* data, std::size_t size);
  std::optional<Arrival> Answer(Pending& pending, const tds::Message& message);
  void PreLogin(Pending& pending, const tds::PreLoginRequest& request);
  static Arrival Arrive(Pending& pending, const tds::Message& message);

  LoginGateSettings settings_;
  std::shared_ptr<tls::ServerContext> tls_;
  LogLine log_;
  std::list<std::unique_ptr<Pending>> pending_;  // oldest first
};

}  // namespace platform::local
