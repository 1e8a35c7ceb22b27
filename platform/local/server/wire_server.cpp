// SPDX-License-Identifier: MIT
#include "platform/local/server/wire_server.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/local/server/browser_answer.h"
#include "platform/local/storage/server_identity.h"

namespace platform::local {
namespace {

// Accepts clients in one loop and hands those with a complete login to threads of their own. The
// constructor binds the sockets and builds the login gate; Run then waits on listeners, browser
// and gate clients together, Admit feeds the gate, and Start launches a detached thread for each
// arrival the gate returns. Those threads share open_ under mutex_ and the atomic counters, and
// they use this object until they lower threads_, which the destructor waits on. Run must have
// returned before the server is destroyed.
constexpr int kStopCheckMs = 200;
constexpr int kLargestAcceptBurst = 256;

}  // namespace

WireServer::WireServer(const WireServerSettings& settings, LogLine log)
    : settings_(settings), log_(std::move(log)) {
  net::StartNetworking();
  port_ = settings_.port;
  for (std::size_t i = 0; i < settings_.addresses.size(); ++i) {
    try {
      listeners_.push_back(net::ListenTcp(settings_.addresses[i], port_));
      // Reading the port back makes the later addresses ask for the same one: with port 0, if the
      // first address gets 50123, the second is bound to 50123 too.
      port_ = net::LocalPort(listeners_.back());
      bound_.push_back(settings_.addresses[i]);
    } catch (const net::NetError& error) {
      if (i == 0) throw;
      log_("aviso: não foi possível ouvir em " + settings_.addresses[i] + ": " + error.what());
    }
  }
  // Below major version 9, or when opening the certificate fails, tls_ stays null and the gate is
  // built without it.
  if (ReadServerIdentity(settings_.session.instance).MajorVersion() >= 9) {
    try {
      tls_ = tls::OpenServerContext(settings_.session.instance);
    } catch (const std::exception& error) {
      log_(std::string("aviso: sem criptografia: ") + error.what());
    }
  }
  gate_ = std::make_unique<LoginGate>(
      LoginGateSettings{settings_.session.instance, settings_.loginTimeoutMs,
                        settings_.largestPendingCount},
      tls_, log_);
  if (settings_.browserPort != 0) {
    try {
      browser_ = net::BindUdp("127.0.0.1", settings_.browserPort);
    } catch (const net::NetError& error) {
      log_("aviso: o navegador não responderá na porta UDP " +
           std::to_string(settings_.browserPort) + ": " + error.what());
    }
  }
}

// The lock covers only the shutdown loop: the serving threads need mutex_ to leave open_, so
// waiting for them while holding it would never end.
WireServer::~WireServer() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [spid, socket] : open_) socket->Shutdown();
  }
  while (threads_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string WireServer::TlsFingerprint() const {
  return tls_ ? tls::Fingerprint(*tls_) : "";
}

void WireServer::Run(const std::atomic<bool>& stop) {
  // The order gives each index from ReadyToRead its meaning. With two listeners and a browser, 0
  // and 1 are listeners, 2 is the browser and 3 is the gate's client 0.
  std::vector<const net::Socket*> own;
  for (const net::Socket& listener : listeners_) own.push_back(&listener);
  if (browser_.Valid()) own.push_back(&browser_);
  while (!stop) {
    const int untilExpiry = gate_->Expire();
    // Wakes one millisecond past the next expiry, but no later than the stop check: 40 gives 41,
    // 900 gives 200, and a negative value gives 200.
    const int wait = untilExpiry < 0 ? kStopCheckMs : std::min(kStopCheckMs, untilExpiry + 1);
    std::vector<const net::Socket*> watched = own;
    const std::vector<const net::Socket*> waiting = gate_->Watched();
    watched.insert(watched.end(), waiting.begin(), waiting.end());
    std::vector<std::size_t> ready;
    try {
      ready = net::ReadyToRead(watched, wait);
    } catch (const net::NetError& error) {
      log_(std::string("aviso: ") + error.what());
      // Keeps a wait that fails at once from filling the log in a tight loop.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    std::vector<std::size_t> clients;
    for (const std::size_t index : ready) {
      if (index < listeners_.size()) {
        Admit(listeners_[index]);
      } else if (index < own.size()) {
        AnswerBrowser();
      } else {
        // Counted in the order Watched returned this turn, although Admit may have added clients
        // to the gate since.
        clients.push_back(index - own.size());
      }
    }
    for (Arrival& arrival : gate_->Serve(clients)) Start(std::move(arrival));
  }
}

void WireServer::Admit(const net::Socket& listener) {
  try {
    // All that wait, a bounded number at a time so that the clients at the gate are read too.
    for (int taken = 0; taken < kLargestAcceptBurst; ++taken) {
      net::Peer peer;
      net::Socket client = net::Accept(listener, peer);
      if (!client.Valid()) return;
      gate_->Add(std::move(client), peer);
    }
  } catch (const net::NetError& error) {
    log_(std::string("aviso: ") + error.what());
    // A process out of descriptors would otherwise spin on a listener that stays ready.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void WireServer::Start(Arrival arrival) {
  // Only Run's loop raises active_, and the threads only lower it, so the bound cannot be passed
  // between this check and the increment.
  if (active_.load() >= settings_.largestConnectionCount) {
    // Told on a thread of its own, so that a client that does not read cannot hold the gate.
    ++threads_;
    std::thread([this, arrival = std::move(arrival)]() mutable {
      log_(RefuseConnection(std::move(arrival), settings_.largestConnectionCount));
      --threads_;
    }).detach();
    return;
  }
  ++active_;
  // Raised before the thread exists, so the destructor cannot see zero while one is about to
  // start.
  ++threads_;
  const int spid = nextSpid_++;
  // Copied before arrival is moved away, so that open_ and the session hold the same socket and
  // the destructor can cut it.
  const std::shared_ptr<net::Socket> socket = arrival.socket;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_[spid] = socket;
  }
  std::thread([this, spid, arrival = std::move(arrival)]() mutable {
    const std::string line =
        ServeConnection(std::move(arrival), settings_.session, spid, throttle_);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_.erase(spid);
    }
    // The slot is free before the line says the connection ended.
    --active_;
    log_(line);
    // Must stay the last use of this object, since the destructor may finish as soon as the count
    // reaches zero.
    --threads_;
  }).detach();
}

void WireServer::AnswerBrowser() {
  std::uint8_t buffer[1024];
  net::Peer from;
  std::vector<std::uint8_t> address;
  std::size_t size = 0;
  try {
    size = net::ReceiveFrom(browser_, buffer, sizeof buffer, from, address);
  } catch (const net::NetError&) {
    return;  // a datagram refused by an earlier peer; nothing to answer
  }
  try {
    // Read anew for each datagram, so the answer follows the identity as stored now. A failure
    // here is logged and leaves Run going.
    const ServerIdentity identity = ReadServerIdentity(settings_.session.instance);
    const tds::BrowsedInstance instance{LocalServerName(), identity.instanceName,
                                        identity.productVersion, port_};
    const auto answer = tds::BrowserAnswer(tds::Bytes(buffer, buffer + size), instance);
    if (answer) net::SendTo(browser_, answer->data(), answer->size(), address);
  } catch (const std::exception& error) {
    log_("navegador: " + std::string(error.what()));
  }
}

}  // namespace platform::local
