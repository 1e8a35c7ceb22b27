// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/local/server/net_socket.h"
#include "platform/local/server/tls_session.h"

namespace platform::local {

// What a session reads and writes through: the socket itself, or TLS over it once the client
// asked to encrypt the whole session. Every wait has a deadline.
class WireTransport {
 public:
  // Plain, on the socket.
  explicit WireTransport(const net::Socket& socket) : socket_(socket) {}
  // Through TLS whose handshake is done; `pending` holds records already read off the socket.
  WireTransport(const net::Socket& socket, std::unique_ptr<tls::Session> tls)
      : socket_(socket), tls_(std::move(tls)) {}

  // Raise net::PeerGone (closed, time-out) or tls::TlsError.
  void Receive(std::uint8_t* data, std::size_t size, const net::Deadline& deadline);
  void Send(const std::uint8_t* data, std::size_t size, const net::Deadline& deadline);
  // True when bytes wait to be read, without waiting.
  bool Readable();
  // Stops encrypting: after a login-only exchange the connection goes on in clear.
  void DropTls() { tls_.reset(); }
  bool Encrypted() const { return tls_ != nullptr; }

 private:
  const net::Socket& socket_;
  std::unique_ptr<tls::Session> tls_;
};

}  // namespace platform::local
