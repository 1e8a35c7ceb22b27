// SPDX-License-Identifier: MIT
#include "tds_login_capture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace testing_support {
namespace {

constexpr int kWaitMilliseconds = 10000;
constexpr std::uint8_t kPrelogin = 0x12;
constexpr std::uint8_t kLogin7 = 0x10;
constexpr std::uint8_t kReply = 0x04;

// A socket closed when the reading ends.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() { ::close(fd_); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

void WaitFor(int fd) {
  pollfd ready{fd, POLLIN, 0};
  if (::poll(&ready, 1, kWaitMilliseconds) != 1) throw std::runtime_error("no client came");
}

std::vector<std::uint8_t> ReadExactly(int fd, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::size_t done = 0;
  while (done < size) {
    WaitFor(fd);
    const ssize_t got = ::recv(fd, bytes.data() + done, size - done, 0);
    if (got <= 0) throw std::runtime_error("the client hung up");
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

struct Message {
  std::uint8_t type = 0;
  std::vector<std::uint8_t> body;
};

// One message, however many packets it spans.
Message ReadMessage(int fd) {
  Message message;
  for (;;) {
    const std::vector<std::uint8_t> header = ReadExactly(fd, 8);
    const std::size_t length = (std::size_t{header[2]} << 8) | header[3];
    if (length < 8) throw std::runtime_error("a packet shorter than its header");
    message.type = header[0];
    const std::vector<std::uint8_t> body = ReadExactly(fd, length - 8);
    message.body.insert(message.body.end(), body.begin(), body.end());
    if ((header[1] & 0x01) != 0) return message;
  }
}

// VERSION and ENCRYPTION (not supported), as a server that does not encrypt answers.
void AnswerPrelogin(int fd) {
  const std::vector<std::uint8_t> payload = {0x00, 0x00, 0x0B, 0x00, 0x06, 0x01, 0x00, 0x11, 0x00,
                                             0x01, 0xFF, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02};
  std::vector<std::uint8_t> packet = {
      kReply, 0x01, 0x00, static_cast<std::uint8_t>(8 + payload.size()), 0x00, 0x00, 0x01, 0x00};
  packet.insert(packet.end(), payload.begin(), payload.end());
  if (::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(packet.size())) {
    throw std::runtime_error("the PRELOGIN answer was not sent");
  }
}

std::uint16_t Word(const std::vector<std::uint8_t>& body, std::size_t at) {
  return static_cast<std::uint16_t>(body.at(at) | (body.at(at + 1) << 8));
}

// The UTF-16 field whose offset and length in characters stand at `at`; `unscramble` undoes
// the password's nibble swap and XOR with 0xA5.
std::string Field(const std::vector<std::uint8_t>& body, std::size_t at, bool unscramble) {
  const std::size_t offset = Word(body, at);
  const std::size_t characters = Word(body, at + 2);
  QString text;
  for (std::size_t i = 0; i < characters; ++i) {
    std::uint8_t low = body.at(offset + 2 * i);
    std::uint8_t high = body.at(offset + 2 * i + 1);
    if (unscramble) {
      low ^= 0xA5;
      high ^= 0xA5;
      low = static_cast<std::uint8_t>((low << 4) | (low >> 4));
      high = static_cast<std::uint8_t>((high << 4) | (high >> 4));
    }
    text += QChar(static_cast<char16_t>(low | (high << 8)));
  }
  return text.toStdString();
}

CapturedLogin Capture(int listener) {
  WaitFor(listener);
  const Socket client(::accept(listener, nullptr, nullptr));
  if (client.Fd() < 0) throw std::runtime_error("accept failed");
  Message message = ReadMessage(client.Fd());
  if (message.type == kPrelogin) {
    AnswerPrelogin(client.Fd());
    message = ReadMessage(client.Fd());
  }
  if (message.type != kLogin7) throw std::runtime_error("no LOGIN7 came");
  return {Field(message.body, 40, false), Field(message.body, 44, true)};
}

}  // namespace

TdsLoginCapture::TdsLoginCapture() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_, 1) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("no loopback port to listen on");
  }
  port_ = ntohs(address.sin_port);
  login_ = std::async(std::launch::async, Capture, listener_);
}

TdsLoginCapture::~TdsLoginCapture() {
  if (login_.valid()) login_.wait();
  ::close(listener_);
}

CapturedLogin TdsLoginCapture::Login() {
  return login_.get();
}

}  // namespace testing_support
