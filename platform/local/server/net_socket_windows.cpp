// SPDX-License-Identifier: MIT
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "platform/local/server/net_socket.h"

namespace platform::local::net {
namespace {

// Carries the calls of net_socket.h over to Winsock. StartNetworking has to run before the first
// socket is made. Bound makes both kinds of socket and ListenTcp adds the listening; addresses go
// in through AddressOf and come back through PeerOf. Fail turns the last Winsock error into a
// NetError, while a peer that has gone away becomes PeerGone, so callers can tell a lost client
// from a broken socket. A Socket owns its handle and closes it.
SOCKET Of(const Socket& socket) {
  return static_cast<SOCKET>(socket.Handle());
}

[[noreturn]] void Fail(const std::string& call) {
  throw NetError(call + ": erro " + std::to_string(::WSAGetLastError()));
}

// Tries IPv4, then IPv6; inet_pton takes numeric text alone, so a host name such as "localhost"
// raises NetError. `size` receives the length of the chosen family's address, which bind needs.
sockaddr_storage AddressOf(const std::string& address, std::uint16_t port, int& size) {
  sockaddr_storage storage{};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    size = sizeof(sockaddr_in);
  } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    size = sizeof(sockaddr_in6);
  } else {
    throw NetError("endereço inválido: " + address);
  }
  return storage;
}

// Reads any family other than IPv4 as IPv6. The port is stored in network byte order, so ntohs has
// to turn it back.
Peer PeerOf(const sockaddr_storage& storage) {
  char text[INET6_ADDRSTRLEN] = {};
  Peer peer;
  if (storage.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&storage);
    ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    peer.port = ntohs(v4->sin_port);
  } else {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&storage);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    peer.port = ntohs(v6->sin6_port);
  }
  peer.address = text;
  return peer;
}

Socket Bound(const std::string& address, std::uint16_t port, int type) {
  int size = 0;
  const sockaddr_storage storage = AddressOf(address, port, size);
  const SOCKET handle = ::socket(storage.ss_family, type, 0);
  if (handle == INVALID_SOCKET) Fail("socket");
  // Owned from here on, so the handle is closed when bind fails and Fail throws.
  Socket socket(static_cast<std::intptr_t>(handle));
  // A listening port stays this process's alone.
  const BOOL on = TRUE;
  if (type == SOCK_STREAM) {
    ::setsockopt(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
                 sizeof on);
  }
  // An IPv6 socket takes no IPv4 traffic, which leaves the same port free for a separate IPv4
  // socket.
  if (storage.ss_family == AF_INET6) {
    ::setsockopt(handle, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&on), sizeof on);
  }
  if (::bind(handle, reinterpret_cast<const sockaddr*>(&storage), size) != 0) {
    Fail("bind " + address + ":" + std::to_string(port));
  }
  return socket;
}

}  // namespace

Socket::~Socket() {
  if (Valid()) ::closesocket(static_cast<SOCKET>(handle_));
}

// Closes the handle held so far before taking the other one, and empties `other` so that just one
// of the two closes it.
Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    if (Valid()) ::closesocket(static_cast<SOCKET>(handle_));
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

// The handle stays open until the destructor, so its number can't be reused while another thread
// still works with it.
void Socket::Shutdown() {
  if (Valid()) ::shutdown(static_cast<SOCKET>(handle_), SD_BOTH);
}

void StartNetworking() {
  static std::once_flag started;
  // If the start fails, the exception leaves the flag unset and the next call tries again.
  std::call_once(started, [] {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw NetError("WSAStartup falhou");
  });
}

Socket ListenTcp(const std::string& address, std::uint16_t port) {
  Socket socket = Bound(address, port, SOCK_STREAM);
  u_long nonBlocking = 1;
  ::ioctlsocket(Of(socket), FIONBIO, &nonBlocking);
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
  int size = sizeof storage;
  if (::getsockname(Of(socket), reinterpret_cast<sockaddr*>(&storage), &size) != 0) {
    Fail("getsockname");
  }
  return PeerOf(storage).port;
}

std::optional<std::size_t> WaitReadable(const std::vector<const Socket*>& sockets, int timeoutMs) {
  std::vector<WSAPOLLFD> polled;
  for (const Socket* socket : sockets) polled.push_back({Of(*socket), POLLRDNORM, 0});
  const int ready = ::WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), timeoutMs);
  if (ready == SOCKET_ERROR) Fail("WSAPoll");
  // Takes the first socket with any event, errors and hang-ups included, so the caller's next call
  // on it can report them. When several are ready, the lowest index wins.
  for (std::size_t i = 0; i < polled.size(); ++i) {
    if (polled[i].revents != 0) return i;
  }
  return std::nullopt;
}

std::vector<std::size_t> ReadyToRead(const std::vector<const Socket*>& sockets, int timeoutMs) {
  std::vector<WSAPOLLFD> polled;
  polled.reserve(sockets.size());
  for (const Socket* socket : sockets) polled.push_back({Of(*socket), POLLRDNORM, 0});
  const int count = ::WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), timeoutMs);
  if (count == SOCKET_ERROR) Fail("WSAPoll");
  std::vector<std::size_t> ready;
  for (std::size_t i = 0; i < polled.size(); ++i) {
    if (polled[i].revents != 0) ready.push_back(i);
  }
  return ready;
}

Socket Accept(const Socket& listener, Peer& peer) {
  sockaddr_storage storage{};
  int size = sizeof storage;
  const SOCKET handle = ::accept(Of(listener), reinterpret_cast<sockaddr*>(&storage), &size);
  if (handle == INVALID_SOCKET && ::WSAGetLastError() == WSAEWOULDBLOCK) return Socket();
  if (handle == INVALID_SOCKET) Fail("accept");
  peer = PeerOf(storage);
  u_long nonBlocking = 1;
  ::ioctlsocket(handle, FIONBIO, &nonBlocking);
  const BOOL on = TRUE;
  ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return Socket(static_cast<std::intptr_t>(handle));
}

std::size_t ReceiveSome(const Socket& socket, std::uint8_t* data, std::size_t size) {
  const int got = ::recv(Of(socket), reinterpret_cast<char*>(data), static_cast<int>(size), 0);
  if (got > 0) return static_cast<std::size_t>(got);
  if (got == 0) throw PeerGone("o cliente fechou a conexão");
  if (::WSAGetLastError() == WSAEWOULDBLOCK) return 0;
  throw PeerGone("o cliente sumiu: erro " + std::to_string(::WSAGetLastError()));
}

bool SendNow(const Socket& socket, const std::uint8_t* data, std::size_t size) {
  const int sent =
      ::send(Of(socket), reinterpret_cast<const char*>(data), static_cast<int>(size), 0);
  return sent != SOCKET_ERROR && static_cast<std::size_t>(sent) == size;
}

void ReceiveExactly(const Socket& socket, std::uint8_t* data, std::size_t size,
                    const Deadline& deadline) {
  std::size_t done = 0;
  while (done < size) {
    const int left = MillisecondsLeft(deadline);
    if (left == 0 || !WaitReadable({&socket}, left)) {
      throw PeerGone("tempo esgotado esperando o cliente");
    }
    const int got =
        ::recv(Of(socket), reinterpret_cast<char*>(data + done), static_cast<int>(size - done), 0);
    if (got == 0) throw PeerGone("o cliente fechou a conexão");
    if (got == SOCKET_ERROR) {
      if (::WSAGetLastError() == WSAEWOULDBLOCK) continue;
      if (::WSAGetLastError() == WSAECONNRESET)
        throw PeerGone("o cliente sumiu: a conexão foi desfeita");
      Fail("recv");
    }
    done += static_cast<std::size_t>(got);
  }
}

void SendAll(const Socket& socket, const std::uint8_t* data, std::size_t size,
             const Deadline& deadline) {
  std::size_t done = 0;
  while (done < size) {
    const int sent = ::send(Of(socket), reinterpret_cast<const char*>(data + done),
                            static_cast<int>(size - done), 0);
    if (sent != SOCKET_ERROR) {
      done += static_cast<std::size_t>(sent);
      continue;
    }
    if (::WSAGetLastError() != WSAEWOULDBLOCK) {
      throw PeerGone("o cliente sumiu: erro " + std::to_string(::WSAGetLastError()));
    }
    WSAPOLLFD writable{Of(socket), POLLWRNORM, 0};
    const int left = MillisecondsLeft(deadline);
    if (left == 0 || ::WSAPoll(&writable, 1, left) == 0) {
      throw PeerGone("o cliente parou de ler a resposta");
    }
  }
}

std::size_t ReceiveFrom(const Socket& socket, std::uint8_t* data, std::size_t size, Peer& from,
                        std::vector<std::uint8_t>& fromAddress) {
  sockaddr_storage storage{};
  int length = sizeof storage;
  const int got = ::recvfrom(Of(socket), reinterpret_cast<char*>(data), static_cast<int>(size), 0,
                             reinterpret_cast<sockaddr*>(&storage), &length);
  if (got == SOCKET_ERROR) Fail("recvfrom");
  from = PeerOf(storage);
  // Keeps the raw socket address beside the readable one, because SendTo needs it in that form to
  // answer the sender.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&storage);
  fromAddress.assign(bytes, bytes + length);
  return static_cast<std::size_t>(got);
}

void SendTo(const Socket& socket, const std::uint8_t* data, std::size_t size,
            const std::vector<std::uint8_t>& toAddress) {
  ::sendto(Of(socket), reinterpret_cast<const char*>(data), static_cast<int>(size), 0,
           reinterpret_cast<const sockaddr*>(toAddress.data()), static_cast<int>(toAddress.size()));
}

}  // namespace platform::local::net
