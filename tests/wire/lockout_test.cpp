// SPDX-License-Identifier: MIT
// Nobody locks others out: idle and trickling sockets cost the server no thread and keep no one
// from logging in, a client that stops reading is dropped, wrong passwords are slowed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "wire_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// A socket connected to the port and left as it is; -1 when the connection failed.
int Connected(std::uint16_t port) {
  const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(handle);
    return -1;
  }
  return handle;
}

// Owns a group of open sockets, and the thread that feeds them once Trickle is called. The list is
// filled in the constructor and not changed afterwards, so that thread reads it without a lock.
class Crowd {
 public:
  Crowd(std::uint16_t port, int count) {
    for (int i = 0; i < count; ++i) {
      const int handle = Connected(port);
      // Failed connections are left out, which is why the tests check Size() before they rely on
      // the crowd.
      if (handle >= 0) sockets_.push_back(handle);
    }
  }
  ~Crowd() {
    // The order matters: the thread must have ended before the handles are closed, or it could
    // send on a descriptor number already reused by another connection.
    stop_ = true;
    if (trickle_.joinable()) trickle_.join();
    for (const int handle : sockets_) ::close(handle);
  }
  std::size_t Size() const { return sockets_.size(); }
  // Each socket sends a byte of a PRELOGIN packet every second.
  void Trickle() {
    trickle_ = std::thread([this] {
      // Bytes 2 and 3 hold the packet length, high byte first: 0, 40 announces 40 bytes. The eight
      // header bytes are repeated as filler, so the packet is complete only after 40 turns of the
      // loop.
      const std::uint8_t header[8] = {18, 1, 0, 40, 0, 0, 1, 0};
      for (std::size_t byte = 0; !stop_; ++byte) {
        // MSG_DONTWAIT keeps one full socket from holding up the others, and MSG_NOSIGNAL keeps a
        // connection closed by the server from raising SIGPIPE.
        for (const int handle : sockets_) {
          ::send(handle, &header[byte % 8], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        // The second is cut into ten naps so that the destructor's join waits about 100 ms, not a
        // whole second.
        for (int tick = 0; tick < 10 && !stop_; ++tick) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      }
    });
  }

 private:
  std::vector<int> sockets_;
  std::thread trickle_;
  std::atomic<bool> stop_{false};
};

// How long a client takes from connecting to its LOGINACK.
std::chrono::milliseconds LoginTime(test::WireInstance& instance) {
  const auto start = Clock::now();
  const auto client = instance.LoggedIn();
  EXPECT_EQ(test::OfType(client->Batch(test::ListQuery()), 0xD1).size(), 2u);
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST(LockoutTest, AThousandIdleOrTricklingSocketsKeepNoOneFromLoggingIn) {
  test::WireInstance instance("15.0.2000.5");
  Crowd idle(instance.Port(), 1000);
  ASSERT_EQ(idle.Size(), 1000u);
  EXPECT_LT(LoginTime(instance), std::chrono::milliseconds(1000)) << "beside 1,000 idle sockets";
  Crowd trickling(instance.Port(), 1000);
  ASSERT_EQ(trickling.Size(), 1000u);
  trickling.Trickle();
  // The first byte goes out at once and the second about a second later, so the login is timed
  // with the trickle under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_LT(LoginTime(instance), std::chrono::milliseconds(1000))
      << "beside 1,000 more sending a byte a second";
}

TEST(LockoutTest, AClientThatStopsReadingIsDroppedAfterTheWriteDeadline) {
  test::WireInstance instance("15.0.2000.5", "", {"--write-timeout", "1"});
  // With names of at least 106 characters, 200 lists of 200 databases come to over 4 million
  // characters of replies.
  for (int i = 0; i < 200; ++i) {
    instance.Engine().Run("CREATE DATABASE Base_" + std::to_string(i) + std::string(100, 'x'), {},
                          "master");
  }
  const auto reader = instance.LoggedIn();
  const auto client = instance.LoggedIn();
  // Requests that ask megabytes of replies, none of them read.
  test::Bytes many;
  const test::Bytes batch = client->BatchPayload(test::ListQuery());
  for (int i = 0; i < 200; ++i) {
    test::Bytes packet(8 + batch.size());
    packet[0] = 1;
    packet[1] = 1;
    // The length counts the 8 header bytes and goes high byte first: a packet of 300 bytes gives 1
    // and 44.
    packet[2] = static_cast<std::uint8_t>(packet.size() >> 8);
    packet[3] = static_cast<std::uint8_t>(packet.size());
    std::copy(batch.begin(), batch.end(), packet.begin() + 8);
    many.insert(many.end(), packet.begin(), packet.end());
  }
  // Sending has its own thread because it can block once the server stops taking requests, while
  // this thread must watch the log.
  std::thread sending([&] {
    try {
      client->SendRaw(many);
    } catch (const std::exception&) {
      // the server dropped it meanwhile
    }
  });
  EXPECT_TRUE(instance.Server().WaitForLog("o cliente parou de ler a resposta", 10000))
      << instance.Server().Log();
  sending.join();
  EXPECT_EQ(test::OfType(reader->Batch(test::ListQuery()), 0xD1).size(), 202u)
      << "the others are served meanwhile and after";
}

TEST(LockoutTest, EachFailedLoginOfANameWaitsLongerAndTheRightPasswordDoesNot) {
  test::WireInstance instance("15.0.2000.5");
  std::vector<std::chrono::milliseconds> waits;
  for (int attempt = 0; attempt < 5; ++attempt) {
    test::WireClient client(instance.Port());
    client.PreLogin();
    test::LoginRequest wrong;
    wrong.password = "errada";
    const auto start = Clock::now();
    EXPECT_EQ(test::OfType(client.Login(wrong), 0xAA).back().number, 18456);
    // The clock starts after PreLogin, so the wait covers the login exchange alone and not the
    // connection.
    waits.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
  }
  EXPECT_GE(waits[0], std::chrono::milliseconds(90));
  EXPECT_GE(waits[4], std::chrono::milliseconds(450));
  EXPECT_GT(waits[4], waits[0]);
  EXPECT_LT(LoginTime(instance), std::chrono::milliseconds(300));
}

}  // namespace
