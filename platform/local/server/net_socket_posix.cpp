// SPDX-License-Identifier: MIT
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/local/server/net_socket.h"

namespace platform::local::net {
namespace {

using Handle = int;

Handle Of(const Socket& socket) {
  return static_cast<Handle>(socket.Handle());
}

// Call it straight after the failed system call, before another one can change errno.
[[noreturn]] void Fail(const std::string& call) {
  throw NetError(call + ": " + std::strerror(errno));
}

// A numeric address as a socket address; raises NetError for anything else.
sockaddr_storage AddressOf(const std::string& address, std::uint16_t port, socklen_t& size) {
  sockaddr_storage storage{};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  // inet_pton gives 1 only for a numeric address of the family asked, so a host name such as
  // "localhost" fails both tests and no name lookup takes place. `size` becomes the length of that
  // family's structure, which bind expects, not of the whole storage.
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    size = sizeof(sockaddr_in);
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    size = sizeof(sockaddr_in6);
  } else {
    throw NetError("endereço inválido: " + address);
  }
  return storage;
}

// A family other than AF_INET is read as IPv6, which holds for the sockets made here: AddressOf
// yields only those two.
Peer PeerOf(const sockaddr_storage& storage) {
  char text[INET6_ADDRSTRLEN] = {};
  Peer peer;
  if (storage.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&storage);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    peer.port = ntohs(v4->sin_port);
  } else {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&storage);
    inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    peer.port = ntohs(v6->sin6_port);
  }
  peer.address = text;
  return peer;
}

Socket Bound(const std::string& address, std::uint16_t port, int type) {
  socklen_t size = 0;
  const sockaddr_storage storage = AddressOf(address, port, size);
  const Handle handle = ::socket(storage.ss_family, type | SOCK_CLOEXEC, 0);
  if (handle < 0) Fail("socket");
  // Owned from here on, so a throw from a later step closes the descriptor.
  Socket socket(handle);
  const int on = 1;
  // The mask removes the flag ListenTcp adds to the type, without which the comparison would fail.
  // SO_REUSEADDR lets a restarted server bind while old connections are in TIME_WAIT; UDP goes
  // without it, as on Linux it could let two sockets share a port.
  if ((type & ~SOCK_NONBLOCK) == SOCK_STREAM) ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Keeps an IPv6 socket off the IPv4 side, so a separate IPv4 socket can use the same port. It
  // has to be set before bind.
  if (storage.ss_family == AF_INET6)
    ::setsockopt(handle, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  if (::bind(handle, reinterpret_cast<const sockaddr*>(&storage), size) != 0) {
    Fail("bind " + address + ":" + std::to_string(port));
  }
  return socket;
}

}  // namespace

Socket::~Socket() {
  if (Valid()) ::close(static_cast<int>(handle_));
}

Socket& Socket::operator=(Socket&& other) noexcept {
  // Without this test a self-move would close the descriptor and then forget it.
  if (this != &other) {
    if (Valid()) ::close(static_cast<int>(handle_));
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

void Socket::Shutdown() {
  // The descriptor stays open until the Socket is destroyed, so its number cannot pass to a new
  // connection while a blocked thread still uses it.
  if (Valid()) ::shutdown(static_cast<int>(handle_), SHUT_RDWR);
}

void StartNetworking() {
  rlimit limit{};
  // Raising the soft limit up to the hard one needs no privilege. If either call fails, the
  // process goes on with the limit it has.
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

Socket ListenTcp(const std::string& address, std::uint16_t port) {
  Socket socket = Bound(address, port, SOCK_STREAM | SOCK_NONBLOCK);
  // A long queue, so that a crowd connecting at once waits for no retransmitted SYN.
  if (::listen(Of(socket), SOMAXCONN) != 0) Fail("listen");
  return socket;
}

Socket BindUdp(const std::string& address, std::uint16_t port) {
  return Bound(address, port, SOCK_DGRAM);
}

// Tells which port the system chose when the socket was bound to port 0.
std::uint16_t LocalPort(const Socket& socket) {
  sockaddr_storage storage{};
  socklen_t size = sizeof storage;
  if (::getsockname(Of(socket), reinterpret_cast<sockaddr*>(&storage), &size) != 0) {
    Fail("getsockname");
  }
  return PeerOf(storage).port;
}

std::optional<std::size_t> WaitReadable(const std::vector<const Socket*>& sockets, int timeoutMs) {
  std::vector<pollfd> polled;
  for (const Socket* socket : sockets) polled.push_back({Of(*socket), POLLIN, 0});
  while (true) {
    const int ready = ::poll(polled.data(), polled.size(), timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) Fail("poll");
    for (std::size_t i = 0; i < polled.size(); ++i) {
      // A nonzero revents also covers POLLERR and POLLHUP, which poll reports unasked, so a closed
      // peer counts as readable and the next recv finds out. When several are ready, the lowest
      // index wins.
      if (polled[i].revents != 0) return i;
    }
    return std::nullopt;
  }
}

std::vector<std::size_t> ReadyToRead(const std::vector<const Socket*>& sockets, int timeoutMs) {
  std::vector<pollfd> polled;
  polled.reserve(sockets.size());
  for (const Socket* socket : sockets) polled.push_back({Of(*socket), POLLIN, 0});
  std::vector<std::size_t> ready;
  const int count = ::poll(polled.data(), polled.size(), timeoutMs);
  // A signal gives the same empty result as a timeout, so an empty result does not prove that the
  // time has passed.
  if (count < 0 && errno == EINTR) return ready;
  if (count < 0) Fail("poll");
  for (std::size_t i = 0; i < polled.size(); ++i) {
    // The indexes come out in ascending order, which LoginGate::Serve relies on.
    if (polled[i].revents != 0) ready.push_back(i);
  }
  return ready;
}

Socket Accept(const Socket& listener, Peer& peer) {
  sockaddr_storage storage{};
  socklen_t size = sizeof storage;
  // On Linux an accepted socket does not inherit the listener's non-blocking mode, so it is asked
  // for here. Setting both flags within the call leaves no moment when a child process could
  // inherit the descriptor.
  const Handle handle = ::accept4(Of(listener), reinterpret_cast<sockaddr*>(&storage), &size,
                                  SOCK_CLOEXEC | SOCK_NONBLOCK);
  // With no client to take, `peer` is left untouched; check Valid() before using it.
  if (handle < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Socket();
  if (handle < 0) Fail("accept");
  peer = PeerOf(storage);
  const int on = 1;
  ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return Socket(handle);
}

std::size_t ReceiveSome(const Socket& socket, std::uint8_t* data, std::size_t size) {
  while (true) {
    const ssize_t got = ::recv(Of(socket), data, size, MSG_DONTWAIT);
    if (got > 0) return static_cast<std::size_t>(got);
    // recv gives 0 for a closed peer, while this method's own 0 means nothing has arrived yet.
    // `size` must be above 0, or an empty read would look like a close.
    if (got == 0) throw PeerGone("o cliente fechou a conexão");
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    throw PeerGone(std::string("o cliente sumiu: ") + std::strerror(errno));
  }
}

bool SendNow(const Socket& socket, const std::uint8_t* data, std::size_t size) {
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE, which by
  // default kills the process. After false, part of the data may already have gone, so sending the
  // whole buffer again would corrupt the stream.
  const ssize_t sent = ::send(Of(socket), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  return sent >= 0 && static_cast<std::size_t>(sent) == size;
}

void ReceiveExactly(const Socket& socket, std::uint8_t* data, std::size_t size,
                    const Deadline& deadline) {
  std::size_t done = 0;
  while (done < size) {
    // Worked out anew each round, so the deadline covers the whole read and a client sending byte
    // by byte cannot stretch it. Without a deadline it is -1 and the wait has no limit.
    const int left = MillisecondsLeft(deadline);
    if (left == 0 || !WaitReadable({&socket}, left)) {
      throw PeerGone("tempo esgotado esperando o cliente");
    }
    const ssize_t got = ::recv(Of(socket), data + done, size - done, MSG_DONTWAIT);
    if (got == 0) throw PeerGone("o cliente fechou a conexão");
    if (got < 0) {
      // A socket reported readable may still have nothing to give; the loop then waits again under
      // the same deadline.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      if (errno == ECONNRESET) throw PeerGone("o cliente sumiu: a conexão foi desfeita");
      Fail("recv");
    }
    done += static_cast<std::size_t>(got);
  }
}

void SendAll(const Socket& socket, const std::uint8_t* data, std::size_t size,
             const Deadline& deadline) {
  std::size_t done = 0;
  while (done < size) {
    // Sends first and polls only when the socket's buffer is full, so the deadline is checked only
    // when there is something to wait for.
    const ssize_t sent = ::send(Of(socket), data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) {
      done += static_cast<std::size_t>(sent);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      throw PeerGone(std::string("o cliente sumiu: ") + std::strerror(errno));
    }
    pollfd writable{Of(socket), POLLOUT, 0};
    const int left = MillisecondsLeft(deadline);
    // Only a 0 from poll means time ran out. An interrupted poll returns -1 and goes back to send,
    // and the time left is worked out again if the buffer is still full.
    if (left == 0 || ::poll(&writable, 1, left) == 0) {
      throw PeerGone("o cliente parou de ler a resposta");
    }
  }
}

std::size_t ReceiveFrom(const Socket& socket, std::uint8_t* data, std::size_t size, Peer& from,
                        std::vector<std::uint8_t>& fromAddress) {
  sockaddr_storage storage{};
  socklen_t length = sizeof storage;
  const ssize_t got =
      ::recvfrom(Of(socket), data, size, 0, reinterpret_cast<sockaddr*>(&storage), &length);
  if (got < 0) Fail("recvfrom");
  from = PeerOf(storage);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&storage);
  // Keeps the raw address at the length the system filled in, ready to pass to SendTo for the
  // reply.
  fromAddress.assign(bytes, bytes + length);
  return static_cast<std::size_t>(got);
}

// The outcome of the send is not reported: a reply that cannot go out is simply lost, as a
// datagram may be on the way. `toAddress` must hold a raw socket address such as ReceiveFrom
// gives.
void SendTo(const Socket& socket, const std::uint8_t* data, std::size_t size,
            const std::vector<std::uint8_t>& toAddress) {
  ::sendto(Of(socket), data, size, 0, reinterpret_cast<const sockaddr*>(toAddress.data()),
           static_cast<socklen_t>(toAddress.size()));
}

}  // namespace platform::local::net
