// SPDX-License-Identifier: MIT
#include "bench/reply_replay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each packet opens with 8 bytes: byte 1 holds the status bits, and bytes 2 and 3 hold the length,
// header included, high byte first.
constexpr std::size_t kHeaderSize = 8;
constexpr std::uint8_t kEndOfMessage = 0x01;

[[noreturn]] void Fail(const std::string& call) {
  throw std::runtime_error(call + ": " + std::strerror(errno));
}

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Without this, small writes could be held back until earlier ones are acknowledged, and that
// delay would show in the client's times.
void NoDelay(int socket) {
  const int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void SendAll(int socket, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error return rather than a SIGPIPE that ends the
    // process. A send may take only part of the data, hence the loop.
    const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) Fail("send");
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
}

// Cuts a stream of packets into whole messages as its bytes come.
class Messages {
 public:
  void Add(const std::uint8_t* data, std::size_t size) {
    held_.insert(held_.end(), data, data + size);
  }
  // The next whole message, its packets as they came; false until one is.
  bool Next(Bytes& message) {
    std::size_t at = 0;
    while (held_.size() - at >= kHeaderSize) {
      // Bytes 0x01 0x2C give 256 + 44 = 300.
      const std::size_t length = (held_[at + 2] << 8) | held_[at + 3];
      // A length of 0 would leave the position where it is and loop forever.
      if (length < kHeaderSize) throw std::runtime_error("a packet shorter than its header");
      // Nothing is removed while a packet is incomplete; the next call scans again from the start
      // of the held bytes.
      if (held_.size() - at < length) return false;
      const bool last = (held_[at + 1] & kEndOfMessage) != 0;
      at += length;
      // Packets of 300 and 40 bytes, the second marked last, leave the position at 340, and those
      // 340 bytes move out together. Later bytes stay held for the next message.
      if (last) {
        message.assign(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(at));
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
      }
    }
    return false;
  }

 private:
  Bytes held_;
};

}  // namespace

ReplyReplay::ReplyReplay(std::uint16_t serverPort) : serverPort_(serverPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) Fail("socket");
  // Port 0 lets the system pick a free port; getsockname then reads back which one.
  sockaddr_in address = Loopback(0);
  socklen_t size = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0) Fail("bind");
  if (::listen(listener_, 1) != 0) Fail("listen");
  if (::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    Fail("getsockname");
  }
  port_ = ntohs(address.sin_port);
  // Started last, once the listener and port are set. An exception leaving a thread's function
  // would end the program, so it is caught here, and printed unless the relay is being stopped.
  thread_ = std::thread([this] {
    try {
      Serve();
    } catch (const std::exception& error) {
      if (!stopping_) std::fprintf(stderr, "relay: %s\n", error.what());
    }
  });
}

ReplyReplay::~ReplyReplay() {
  // Set before the join, because Serve looks at this flag between polls of at most 100 ms. The
  // listener is closed only after the thread has ended, so its descriptor cannot be reused while
  // still polled.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
}

void ReplyReplay::Serve() {
  pollfd waiting{listener_, POLLIN, 0};
  // A result of 0 is a timeout, so the loop looks at the flag again; a connection or an error
  // leaves it.
  while (!stopping_ && ::poll(&waiting, 1, 100) == 0) {
  }
  if (stopping_) return;
  const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) Fail("accept");
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(serverPort_);
  if (server < 0 ||
      ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(client);
    Fail("connect");
  }
  NoDelay(client);
  NoDelay(server);
  Messages requests;
  Messages replies;
  Bytes lastReply;
  Bytes message;
  std::uint8_t buffer[65536];
  pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
  while (!stopping_) {
    if (::poll(ends, 2, 100) <= 0) continue;
    if (ends[0].revents != 0) {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      // While relaying, bytes pass on without being cut into messages. While replaying, one read
      // may hold part of a request or several, so only whole ones are answered. The requests
      // buffer starts empty at the switch, which is why the switch must fall between requests:
      // otherwise the cutting would begin in mid-packet.
      if (!replaying_) {
        SendAll(server, buffer, static_cast<std::size_t>(got));
      } else {
        requests.Add(buffer, static_cast<std::size_t>(got));
        while (requests.Next(message)) {
          SendAll(client, lastReply.data(), lastReply.size());
          ++replayed_;
        }
      }
    }
    if (ends[1].revents != 0) {
      const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      // Passed on before it is recorded, so the client does not wait for the copy. The same thread
      // finishes recording before it reads the client again, so the next request finds the newest
      // whole reply in place.
      SendAll(client, buffer, static_cast<std::size_t>(got));
      replies.Add(buffer, static_cast<std::size_t>(got));
      while (replies.Next(message)) lastReply = message;
    }
  }
  ::close(server);
  ::close(client);
}

}  // namespace bench
