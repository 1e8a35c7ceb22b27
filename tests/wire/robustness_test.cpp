// SPDX-License-Identifier: MIT
// Bad input never stops utilbd-server: each bad client's connection is closed with a log line,
// and a well-behaved client is served afterwards and meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "wire_fixture.h"

namespace {

using test::Bytes;
using test::WireClient;

// Builds the 8-byte TDS packet header. length counts the header too and goes high byte first: 4000
// becomes 0x0F, 0xA0. It is written as given, so a test can claim a length it does not send.
// Status 1 marks a message's last packet.
Bytes Header(std::uint8_t type, std::uint8_t status, std::size_t length) {
  return {
      type, status, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 0, 0,
      1,    0};
}

// LOGIN7 fields are low byte first, unlike the length in the packet header. The caller must make
// sure that at + 1 lies inside bytes.
void Put16At(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// One way to misbehave and the log text that proves the server noticed that very fault.
struct BadClient {
  const char* what;
  std::function<void(WireClient&)> act;
  const char* logged;  // what the connection's log line says
};

TEST(RobustnessTest, EachBadClientLosesItsConnectionAndTheServerGoesOn) {
  test::WireInstance instance("8.00.2039", "", {"--login-timeout", "1"});
  const auto bystander = instance.LoggedIn();
  test::LoginRequest good;
  good.password = test::kPassword;
  const BadClient cases[] = {
      {"a packet shorter than its header", [](WireClient& c) { c.SendRaw(Header(18, 1, 3)); },
       "comprimento inválido (3)"},
      {"a packet claiming more than it sends",
       [](WireClient& c) {
         Bytes packet = Header(18, 1, 4000);
         packet.resize(100, 0xFF);
         c.SendRaw(packet);
       },
       "o login não terminou em 1000 ms"},
      {"a client that sends nothing", [](WireClient&) {}, "o login não terminou em 1000 ms"},
      {"a batch before the login", [](WireClient& c) { c.SendMessage(1, test::Ucs2("SELECT 1")); },
       "esperava PRELOGIN"},
      {"a second PRELOGIN where LOGIN7 belongs",
       [](WireClient& c) {
         c.PreLogin();
         c.PreLogin();
       },
       "esperava LOGIN7"},
      {"a LOGIN7 whose user name lies outside the packet",
       [good](WireClient& c) {
         c.PreLogin();
         Bytes login = test::Login7Payload(good);
         Put16At(login, 40, 0xFFF0);
         c.SendMessage(16, login);
       },
       "deslocamentos fora do pacote"},
      {"a LOGIN7 longer than its packet",
       [good](WireClient& c) {
         c.PreLogin();
         Bytes login = test::Login7Payload(good);
         login[0] = 0xFF;
         login[1] = 0xFF;
         c.SendMessage(16, login);
       },
       "LOGIN7 com comprimento inválido"},
      {"a PRELOGIN whose option leaves the packet",
       [](WireClient& c) {
         c.SendMessage(18, {1, 0x7F, 0xFF, 0, 1, 0xFF});
       },
       "PRELOGIN com opção fora"},
      {"packets that change type inside a message",
       [](WireClient& c) {
         Bytes first = Header(18, 0, 9);
         first.push_back(0xFF);
         Bytes second = Header(1, 1, 9);
         second.push_back(0xFF);
         c.SendRaw(first);
         c.SendRaw(second);
       },
       "outro tipo no meio"},
      {"a batch of 8 MiB",
       [good](WireClient& c) {
         c.PreLogin();
         c.Login(good);
         c.SendMessage(1, c.BatchPayload(std::string(4 * 1024 * 1024, ' ')), c.PacketSize());
       },
       "acima do limite"},
      {"an RPC whose parameter leaves the packet",
       [good](WireClient& c) {
         c.PreLogin();
         c.Login(good);
         Bytes rpc = c.BatchPayload("");
         const Bytes call = {0xFF, 0xFF, 10, 0, 0, 0, 0, 0, 0xE7, 0x40, 0x1F};
         rpc.insert(rpc.end(), call.begin(), call.end());
         c.SendMessage(3, rpc);
       },
       "mensagem truncada"},
      {"a client that vanishes while its replies are sent",
       [good](WireClient& c) {
         c.PreLogin();
         c.Login(good);
         Bytes many;
         for (int i = 0; i < 3000; ++i) {
           const Bytes batch = c.BatchPayload(test::ListQuery());
           const std::size_t length = batch.size() + 8;
           Bytes packet = Header(1, 1, length);
           packet.insert(packet.end(), batch.begin(), batch.end());
           many.insert(many.end(), packet.begin(), packet.end());
         }
         c.SendRaw(many);
         c.Abort();
       },
       "o cliente sumiu"},
  };
  for (const BadClient& c : cases) {
    const std::size_t from = instance.Server().Log().size();
    {
      WireClient client(instance.Port());
      try {
        c.act(client);
      } catch (const std::exception&) {
        // the server may close before the client is done
      }
      client.ClosedByServer(5000);
    }
    EXPECT_TRUE(instance.Server().WaitForLog(c.logged, 10000, from))
        << c.what << "\n"
        << instance.Server().Log().substr(from);
    ASSERT_TRUE(instance.Server().Running()) << c.what;
    const auto after = instance.LoggedIn();
    EXPECT_EQ(test::OfType(after->Batch(test::ListQuery()), 0xD1).size(), 2u) << c.what;
  }
  EXPECT_EQ(test::OfType(bystander->Batch(test::ListQuery()), 0xD1).size(), 2u)
      << "a connection open all along is still served";
}

// A byte every quarter of a second never lets a wait run out: the login's time is one limit.
TEST(RobustnessTest, AClientTricklingItsLoginIsCutAtTheLoginTimeout) {
  test::WireInstance instance("8.00.2039", "", {"--login-timeout", "1"});
  WireClient client(instance.Port());
  const auto start = std::chrono::steady_clock::now();
  client.SendRaw(Header(18, 1, 100));
  bool closed = false;
  for (int byte = 0; byte < 16 && !closed; ++byte) {
    try {
      client.SendRaw({0});
    } catch (const std::exception&) {
      closed = true;  // the server closed meanwhile
    }
    closed = closed || client.ClosedByServer(250);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(closed) << "still open after 16 bytes in 4 s";
  EXPECT_LT(elapsed, std::chrono::milliseconds(2500));
  EXPECT_TRUE(instance.Server().WaitForLog("o login não terminou")) << instance.Server().Log();
}

}  // namespace

namespace {

TEST(RobustnessTest, AClientBeyondTheBoundIsToldTheServerIsFullAndAFreedPlaceIsTakenAgain) {
  for (const char* version : {"8.00.2039", "15.0.2000.5"}) {
    test::WireInstance instance(version, "", {"--max-connections", "2"});
    auto first = instance.LoggedIn();
    const auto second = instance.LoggedIn();
    {
      WireClient third(instance.Port());
      third.PreLogin();
      test::LoginRequest request;
      request.password = test::kPassword;
      const auto errors = test::OfType(third.Login(request), 0xAA);
      ASSERT_EQ(errors.size(), 1u) << version;
      EXPECT_EQ(errors[0].number, 17809);
      EXPECT_EQ(errors[0].level, 20);
      EXPECT_NE(errors[0].text.find("maximum number of '2'"), std::string::npos) << errors[0].text;
      EXPECT_TRUE(third.ClosedByServer(5000));
    }
    EXPECT_TRUE(instance.Server().WaitForLog("o servidor já atende 2 conexões (17809)"));
    first.reset();
    ASSERT_TRUE(instance.Server().WaitForLog("encerrada: o cliente fechou a conexão"));
    const auto again = instance.LoggedIn();
    EXPECT_EQ(test::OfType(again->Batch(test::ListQuery()), 0xD1).size(), 2u);
    EXPECT_EQ(test::OfType(second->Batch(test::ListQuery()), 0xD1).size(), 2u);
  }
}

}  // namespace
