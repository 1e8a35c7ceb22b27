// SPDX-License-Identifier: MIT
#include "platform/local/server/login_gate.h"

#include "platform/local/server/connection_ending.h"
#include "platform/local/server/log_text.h"
#include "platform/local/tds/tds_tokens.h"

namespace platform::local {
namespace {

using tds::PacketType;

constexpr std::size_t kLargestLogin = 64 * 1024;
constexpr std::size_t kPreLoginPacketSize = 4096;
// The server's own message for what it does not do (not a number the real server uses).
constexpr int kStandInMessage = 50000;

}  // namespace

// One client's progress towards LOGIN7. The stage moves from kPreLogin to kLogin7, by way of
// kHandshake when the encryption answer needs TLS. It decides which message type Answer accepts
// next and, together with `tls`, whether Consume decrypts the bytes first.
struct LoginGate::Pending {
  enum class Stage { kPreLogin, kHandshake, kLogin7 };

  std::shared_ptr<net::Socket> socket;
  net::Peer peer;
  std::chrono::steady_clock::time_point deadline;
  Stage stage = Stage::kPreLogin;
  tds::MessageAssembler assembler{kLargestLogin};
  std::unique_ptr<tls::Session> tls;
  bool loginOnly = false;
  ServerIdentity identity;
};

LoginGate::LoginGate(LoginGateSettings settings, std::shared_ptr<tls::ServerContext> tls,
                     LogLine log)
    : settings_(std::move(settings)), tls_(std::move(tls)), log_(std::move(log)) {}

LoginGate::~LoginGate() = default;

// New clients go to the back, so the front is the oldest and is the one closed to make room. The
// limit must be at least 1, since an empty list has no front to close.
void LoginGate::Add(net::Socket socket, const net::Peer& peer) {
  if (pending_.size() >= settings_.largestPending) {
    Close(pending_.begin(), "fechada: a mais antiga de " +
                                std::to_string(settings_.largestPending) +
                                " conexões ainda sem login");
  }
  auto pending = std::make_unique<Pending>();
  pending->socket = std::make_shared<net::Socket>(std::move(socket));
  pending->peer = peer;
  pending->deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.loginTimeoutMs);
  pending_.push_back(std::move(pending));
}

// The pointers are borrowed and last only until their client is erased. Add and Expire can both
// erase entries and shift positions, so neither may run between this call and the Serve that takes
// its indexes.
std::vector<const net::Socket*> LoginGate::Watched() const {
  std::vector<const net::Socket*> sockets;
  sockets.reserve(pending_.size());
  for (const auto& pending : pending_) sockets.push_back(pending->socket.get());
  return sockets;
}

void LoginGate::Close(std::list<std::unique_ptr<Pending>>::iterator at,
                      const std::string& outcome) {
  // Logged before the erase, which destroys the Pending that holds the peer's address. Afterwards
  // `at` is invalid, while iterators to other clients stay good.
  log_(EscapedForLog("conexão de " + (*at)->peer.Text() + ": " + outcome));
  pending_.erase(at);
}

int LoginGate::Expire() {
  const auto now = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> next;
  for (auto at = pending_.begin(); at != pending_.end();) {
    if ((*at)->deadline <= now) {
      // Steps past the entry first, because Close erases it and invalidates its iterator.
      const auto expired = at++;
      Close(expired,
            "fechada: o login não terminou em " + std::to_string(settings_.loginTimeoutMs) + " ms");
    } else {
      if (!next || (*at)->deadline < *next) next = (*at)->deadline;
      ++at;
    }
  }
  // -1 and the rounded-up milliseconds both suit the timeout of ReadyToRead: no limit with nobody
  // waiting, and otherwise no waking just short of the deadline.
  if (!next) return -1;
  return net::MillisecondsLeft(*next);
}

namespace {

void SendPackets(const net::Socket& socket, PacketType type, const tds::Bytes& payload) {
  for (const tds::Bytes& packet : tds::SplitIntoPackets(type, payload, kPreLoginPacketSize)) {
    // A partial send ends the client instead of being continued later: one thread serves all those
    // waiting, so it cannot stop for one that does not read.
    if (!net::SendNow(socket, packet.data(), packet.size())) {
      throw net::PeerGone("o cliente não leu a resposta do PRELOGIN");
    }
  }
}

// What a client that must encrypt is told by a server that cannot, before it is closed.
tds::Bytes NoEncryptionMessage(const ServerIdentity& identity) {
  tds::TokenWriter tokens(0x74);
  tokens.Error({kStandInMessage, 1, 20,
                "This server does not support encryption, and the client requires it. The "
                "connection has been closed.",
                ServerNameOf(identity), "", 1});
  tokens.Done(tds::DoneToken::kDone, tds::kDoneError, 0, 0);
  return tokens.Take();
}

}  // namespace

std::vector<Arrival> LoginGate::Serve(const std::vector<std::size_t>& ready) {
  // Indexes are turned into iterators before anything is erased, since an erase would shift the
  // positions after it. The single pass needs `ready` in ascending order, as ReadyToRead gives it:
  // with {2, 0} the 0 would never match.
  std::vector<std::list<std::unique_ptr<Pending>>::iterator> chosen;
  std::size_t index = 0;
  auto wanted = ready.begin();
  for (auto at = pending_.begin(); at != pending_.end() && wanted != ready.end(); ++at, ++index) {
    if (index == *wanted) {
      chosen.push_back(at);
      ++wanted;
    }
  }
  std::vector<Arrival> arrivals;
  for (const auto at : chosen) {
    Pending& pending = **at;
    try {
      // Each ready client gets one read of at most 16 KB per call; what is left stays in the
      // socket for the next round, so a busy client cannot hold up the others.
      std::uint8_t buffer[16384];
      const std::size_t got = net::ReceiveSome(*pending.socket, buffer, sizeof buffer);
      if (got == 0) continue;
      std::optional<Arrival> arrival = Consume(pending, buffer, got);
      if (arrival) {
        arrivals.push_back(std::move(*arrival));
        // The Arrival shares ownership of the socket, so erasing the Pending does not close the
        // connection.
        pending_.erase(at);
      }
    } catch (...) {
      // Whatever one client's bytes raise ends that client alone, and the loop goes on to the
      // next.
      Close(at, LogWordsForEnding(std::current_exception()));
    }
  }
  return arrivals;
}

std::optional<Arrival> LoginGate::Consume(Pending& pending, const std::uint8_t* data,
                                          std::size_t size) {
  // The nesting turns round after the handshake: until then TLS records travel inside PRELOGIN
  // packets, which Gather must unwrap first; from then on packets travel inside TLS records.
  // Without TLS the bytes are packets throughout.
  if (pending.stage != Pending::Stage::kLogin7 || !pending.tls) {
    return Gather(pending, data, size);
  }
  pending.tls->PutRecords(data, size);
  std::uint8_t plain[16384];
  while (const std::size_t got = pending.tls->Read(plain, sizeof plain)) {
    // Must return at once: Arrive may have moved the TLS session out of `pending`, and another
    // Read would go through a null pointer.
    if (std::optional<Arrival> arrival = Gather(pending, plain, got)) return arrival;
  }
  return std::nullopt;
}

std::optional<Arrival> LoginGate::Gather(Pending& pending, const std::uint8_t* data,
                                         std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    // One buffer may end a message and begin the next, so the loop goes on from where Feed
    // stopped. An unfinished message stays in the client's assembler until more bytes come.
    at += pending.assembler.Feed(data + at, size - at);
    if (!pending.assembler.Complete()) break;
    if (std::optional<Arrival> arrival = Answer(pending, pending.assembler.Take())) {
      return arrival;
    }
  }
  return std::nullopt;
}

std::optional<Arrival> LoginGate::Answer(Pending& pending, const tds::Message& message) {
  const auto type = static_cast<PacketType>(message.type);
  switch (pending.stage) {
    case Pending::Stage::kPreLogin:
      pending.identity = ReadServerIdentity(settings_.instance);
      // A client may skip PRELOGIN; its LOGIN7 then arrives without TLS and completes it straight
      // away.
      if (type == PacketType::kLogin7) return Arrive(pending, message);
      if (type != PacketType::kPreLogin) {
        throw tds::ProtocolError("esperava PRELOGIN, veio o tipo " + std::to_string(message.type));
      }
      PreLogin(pending, tds::ParsePreLogin(message.payload));
      return std::nullopt;
    case Pending::Stage::kHandshake: {
      if (type != PacketType::kPreLogin) {
        throw tds::ProtocolError("esperava o handshake TLS, veio o tipo " +
                                 std::to_string(message.type));
      }
      const tds::Bytes answer = pending.tls->Handshake(message.payload);
      // The answer is empty when the handshake has nothing to send yet. The last one still goes
      // out in PRELOGIN packets, before the stage moves on.
      if (!answer.empty()) SendPackets(*pending.socket, PacketType::kPreLogin, answer);
      if (pending.tls->Established()) pending.stage = Pending::Stage::kLogin7;
      return std::nullopt;
    }
    case Pending::Stage::kLogin7:
      if (type != PacketType::kLogin7) {
        throw tds::ProtocolError("esperava LOGIN7, veio o tipo " + std::to_string(message.type));
      }
      return Arrive(pending, message);
  }
  return std::nullopt;
}

void LoginGate::PreLogin(Pending& pending, const tds::PreLoginRequest& request) {
  const bool canEncrypt = tls_ && pending.identity.MajorVersion() >= 9;
  const tds::Encryption answer = tds::AnswerEncryption(request.encryption, canEncrypt);
  SendPackets(*pending.socket, PacketType::kTabularResult,
              tds::PreLoginAnswer(pending.identity.productVersion, answer));
  // Tested after the PRELOGIN answer has gone out, so the client reads that first and then the
  // error. The throw makes Serve log the reason and close the connection.
  if (request.DemandsEncryption() && !tds::NeedsTls(answer)) {
    SendPackets(*pending.socket, PacketType::kTabularResult, NoEncryptionMessage(pending.identity));
    throw ConnectionRefused{"o cliente exige criptografia, que este servidor não oferece"};
  }
  if (tds::NeedsTls(answer)) {
    pending.tls = std::make_unique<tls::Session>(*tls_);
    // With kOff, TLS covers the login alone: Arrive then holds the session back.
    pending.loginOnly = answer == tds::Encryption::kOff;
    pending.stage = Pending::Stage::kHandshake;
  } else {
    pending.stage = Pending::Stage::kLogin7;
  }
}

Arrival LoginGate::Arrive(Pending& pending, const tds::Message& message) {
  Arrival arrival{pending.socket,  pending.peer, pending.identity,
                  message.payload, nullptr,      pending.tls != nullptr};
  // The encryptedLogin flag was taken above, before this move empties pending.tls, so it is true
  // for a login-only session too, even though that Arrival carries no TLS session.
  if (!pending.loginOnly) arrival.tls = std::move(pending.tls);
  return arrival;
}

}  // namespace platform::local
