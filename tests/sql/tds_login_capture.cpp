// SPDX-License-Identifier: MIT
#include "tds_login_capture.h"

#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "platform/local/tds/tds_login.h"
#include "platform/local/tds/tds_packet.h"

namespace testing_support {
namespace {

namespace net = platform::local::net;
namespace tds = platform::local::tds;

// Plays the server's side of one login on a background thread. The constructor listens on a port
// the system picks and starts Capture, which accepts a client, reads up to its LOGIN7 and returns
// the two fields; the result, or the exception that stopped it, reaches the caller through the
// future in Login.
constexpr std::chrono::seconds kWait{10};
constexpr std::size_t kLargestLogin = 64 * 1024;
constexpr std::size_t kPacketSize = 4096;

tds::Message ReadMessage(const net::Socket& client, const net::Deadline& deadline) {
  return tds::ReadMessage(
      [&](std::uint8_t* data, std::size_t size) {
        net::ReceiveExactly(client, data, size, deadline);
      },
      kLargestLogin);
}

void AnswerPreLogin(const net::Socket& client, const net::Deadline& deadline) {
  const tds::Bytes answer = tds::PreLoginAnswer("8.00.2039", tds::Encryption::kNotSupported);
  for (const tds::Bytes& packet :
       tds::SplitIntoPackets(tds::PacketType::kTabularResult, answer, kPacketSize)) {
    net::SendAll(client, packet.data(), packet.size(), deadline);
  }
}

CapturedLogin Capture(const net::Socket& listener) {
  const net::Deadline deadline = std::chrono::steady_clock::now() + kWait;
  if (!net::WaitReadable({&listener}, net::MillisecondsLeft(deadline))) {
    throw std::runtime_error("no client came");
  }
  net::Peer peer;
  const net::Socket client = net::Accept(listener, peer);
  tds::Message message = ReadMessage(client, deadline);
  if (message.type == static_cast<std::uint8_t>(tds::PacketType::kPreLogin)) {
    AnswerPreLogin(client, deadline);
    message = ReadMessage(client, deadline);
  }
  if (message.type != static_cast<std::uint8_t>(tds::PacketType::kLogin7)) {
    throw std::runtime_error("no LOGIN7 came");
  }
  const tds::Login7 login = tds::ParseLogin7(message.payload);
  return {login.userName, login.password};
}

}  // namespace

TdsLoginCapture::TdsLoginCapture()
    : listener_(net::ListenTcp("127.0.0.1", 0)), port_(net::LocalPort(listener_)) {
  // The thread holds a reference to listener_, so the destructor has to wait for it before the
  // members go.
  login_ = std::async(std::launch::async, Capture, std::cref(listener_));
}

TdsLoginCapture::~TdsLoginCapture() {
  if (login_.valid()) login_.wait();
}

CapturedLogin TdsLoginCapture::Login() {
  // Empties the future: a test can take the login once, and the destructor then has nothing to
  // wait for.
  return login_.get();
}

}  // namespace testing_support
