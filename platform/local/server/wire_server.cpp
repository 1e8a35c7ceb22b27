// SPDX-License-Identifier: MIT
#include "platform/local/server/wire_server.h"

#include <chrono>
#include <thread>

#include "platform/local/server/browser_answer.h"
#include "platform/local/storage/server_identity.h"

namespace platform::local {
namespace {

// Accepts TCP clients on the configured addresses and gives each a detached thread running
// ServeConnection, while the thread in Run also answers UDP browser queries. The constructor binds
// everything and settles the port, Run waits on all sockets together, and the destructor shuts
// down the open ones and waits for their threads. Those threads share open_, guarded by mutex_,
// and active_, which tells the destructor when the object is no longer in use.
constexpr int kStopCheckMs = 200;

}  // namespace

WireServer::WireServer(const WireServerSettings& settings, LogLine log)
    : settings_(settings), log_(std::move(log)) {
  net::StartNetworking();
  port_ = settings_.port;
  for (std::size_t i = 0; i < settings_.addresses.size(); ++i) {
    try {
      listeners_.push_back(net::ListenTcp(settings_.addresses[i], port_));
      // With port 0 the first listener gets a free port, and the later addresses then bind that
      // same number, so one port serves them all.
      port_ = net::LocalPort(listeners_.back());
    } catch (const net::NetError& error) {
      if (i == 0) throw;
      log_("aviso: não foi possível ouvir em " + settings_.addresses[i] + ": " + error.what());
    }
  }
  if (settings_.browserPort != 0) {
    try {
      browser_ = net::BindUdp("127.0.0.1", settings_.browserPort);
    } catch (const net::NetError& error) {
      log_("aviso: o navegador não responderá na porta UDP " +
           std::to_string(settings_.browserPort) + ": " + error.what());
    }
  }
}

WireServer::~WireServer() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Shutting a socket down makes its thread's pending read or send end, so the wait below can
    // finish.
    for (auto& [spid, socket] : open_) socket->Shutdown();
  }
  while (active_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void WireServer::Run(const std::atomic<bool>& stop) {
  std::vector<const net::Socket*> watched;
  // The listeners come first and the browser last, so an index below listeners_.size() is a
  // listener in the same position.
  for (const net::Socket& listener : listeners_) watched.push_back(&listener);
  if (browser_.Valid()) watched.push_back(&browser_);
  while (!stop) {
    const std::optional<std::size_t> ready = net::WaitReadable(watched, kStopCheckMs);
    if (!ready) continue;
    if (*ready < listeners_.size()) {
      Admit(listeners_[*ready]);
    } else {
      AnswerBrowser();
    }
  }
}

void WireServer::Admit(const net::Socket& listener) {
  net::Peer peer;
  net::Socket socket;
  try {
    socket = net::Accept(listener, peer);
  } catch (const net::NetError& error) {
    log_(std::string("aviso: ") + error.what());
    // A process out of descriptors would otherwise spin on a listener that stays ready.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return;
  }
  // Only the thread in Run admits clients, so the count cannot grow between this test and the
  // increment.
  if (active_.load() >= settings_.largestConnectionCount) {
    log_("conexão de " + peer.Text() + ": recusada: já há " +
         std::to_string(settings_.largestConnectionCount) + " conexões");
    return;
  }
  ++active_;
  const int spid = nextSpid_++;
  // The map and the thread share the socket, so the destructor can shut it down while it is being
  // served.
  auto shared = std::make_shared<net::Socket>(std::move(socket));
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_[spid] = shared;
  }
  std::thread([this, shared, peer, spid] {
    const std::string line = ServeConnection(*shared, peer, settings_.session, spid);
    log_(line);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_.erase(spid);
    }
    // Comes last: once the count reaches zero the destructor may return, and the thread must not
    // touch the log, mutex or map after that.
    --active_;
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
    const ServerIdentity identity = ReadServerIdentity(settings_.session.instance);
    const tds::BrowsedInstance instance{LocalServerName(), identity.instanceName,
                                        identity.productVersion, port_};
    // No answer means the datagram gets no reply.
    const auto answer = tds::BrowserAnswer(tds::Bytes(buffer, buffer + size), instance);
    if (answer) net::SendTo(browser_, answer->data(), answer->size(), address);
  } catch (const std::exception& error) {
    log_("navegador: " + std::string(error.what()));
  }
}

}  // namespace platform::local
