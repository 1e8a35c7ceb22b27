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
  // Through TLS whose handshake is done, or plain on the socket when `tls` is null.
  WireTransport(const net::Socket& socket, std::unique_ptr<tls::Session> tls)
      : socket_(socket), tls_(std::move(tls)) {}

  // Raise net::PeerGone (closed, time-out) or tls::TlsError.
  void Receive(std::uint8_t* data, std::size_t size, const net::Deadline& deadline);
  void Send(const std::uint8_t* data, std::size_t size, const net::Deadline& deadline);
  // True when bytes wait to be read, without waiting.
  bool Readable();
  bool Encrypted() const { return tls_ != nullptr; }

 private:
  const net::Socket& socket_;
  std::unique_ptr<tls::Session> tls_;
};

}  // namespace platform::local
