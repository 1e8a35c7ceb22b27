// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace bench {

// A loopback relay between one client and utilbd-server that passes everything on, until
// Replay: from then on it answers each request itself, at once and in one write, with the
// server's last reply. A client timed through it waits for nothing of the server's work: its
// own cost and the loopback's.
class ReplyReplay {
 public:
  // Listens on a free loopback port; the client connects there, and it to the server.
  explicit ReplyReplay(std::uint16_t serverPort);
  ~ReplyReplay();
  ReplyReplay(const ReplyReplay&) = delete;
  ReplyReplay& operator=(const ReplyReplay&) = delete;

  std::uint16_t Port() const { return port_; }
  // Between two requests of the client.
  void Replay() { replaying_ = true; }
  // The requests answered from the recorded reply.
  int Replayed() const { return replayed_; }

 private:
  void Serve();

  std::uint16_t serverPort_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> replaying_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<int> replayed_{0};
  std::thread thread_;
};

}  // namespace bench
