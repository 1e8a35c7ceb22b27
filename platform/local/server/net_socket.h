// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::local::net {

// A socket call that failed; what() names the call and the system's reason.
class NetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The peer closed, or nothing came within the time allowed.
class PeerGone : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An address and port as "127.0.0.1:1433" or "[::1]:1433".
struct Peer {
  std::string address;
  std::uint16_t port = 0;
  std::string Text() const;
};

// One socket, closed with its owner. Windows' and POSIX sockets sit behind the same calls.
class Socket {
 public:
  Socket() = default;
  explicit Socket(std::intptr_t handle) : handle_(handle) {}
  ~Socket();
  Socket(Socket&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool Valid() const { return handle_ != kNone; }
  std::intptr_t Handle() const { return handle_; }
  // Ends both directions, waking a thread blocked on this socket.
  void Shutdown();

  static constexpr std::intptr_t kNone = -1;

 private:
  std::intptr_t handle_ = kNone;
};

// Starts the system's socket library once (Winsock); elsewhere lifts the process's limit of open
// descriptors to its hard limit, so that many idle clients cannot use them all up.
void StartNetworking();

// A TCP socket listening on a numeric address ("127.0.0.1", "::1"); port 0 takes a free one.
Socket ListenTcp(const std::string& address, std::uint16_t port);
// A UDP socket bound to a numeric address.
Socket BindUdp(const std::string& address, std::uint16_t port);
std::uint16_t LocalPort(const Socket& socket);

// The index in `sockets` of one that can be read, or nullopt after `timeoutMs` (-1: no limit).
std::optional<std::size_t> WaitReadable(const std::vector<const Socket*>& sockets, int timeoutMs);
// The indexes of all that can be read (or have closed), empty after `timeoutMs`.
std::vector<std::size_t> ReadyToRead(const std::vector<const Socket*>& sockets, int timeoutMs);

// A client's socket, which never blocks (every wait goes through a deadline) and sends each
// packet at once (TCP_NODELAY); an invalid one when no client waits on the listener, which never
// blocks either.
Socket Accept(const Socket& listener, Peer& peer);

// When waiting must end; nullopt for never.
using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// The milliseconds left before `deadline`, rounded up (0 once it has passed); -1 for none.
inline int MillisecondsLeft(const Deadline& deadline) {
  if (!deadline) return -1;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Reads exactly `size` bytes by `deadline`. Raises PeerGone when the peer closes or the deadline
// passes, NetError on a socket failure.
void ReceiveExactly(const Socket& socket, std::uint8_t* data, std::size_t size,
                    const Deadline& deadline);
// What has arrived, up to `size` bytes, without waiting: 0 when nothing has. Raises PeerGone when
// the peer has closed.
std::size_t ReceiveSome(const Socket& socket, std::uint8_t* data, std::size_t size);
// Sends all by `deadline`. Raises PeerGone when the peer is gone or stops reading that long.
void SendAll(const Socket& socket, const std::uint8_t* data, std::size_t size,
             const Deadline& deadline);
// Sends what the socket takes at once; false when not all of it went.
bool SendNow(const Socket& socket, const std::uint8_t* data, std::size_t size);

// One datagram into `data`; returns its size and who sent it.
std::size_t ReceiveFrom(const Socket& socket, std::uint8_t* data, std::size_t size, Peer& from,
                        std::vector<std::uint8_t>& fromAddress);
void SendTo(const Socket& socket, const std::uint8_t* data, std::size_t size,
            const std::vector<std::uint8_t>& toAddress);

}  // namespace platform::local::net
