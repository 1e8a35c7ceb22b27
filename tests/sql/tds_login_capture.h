// SPDX-License-Identifier: MIT
#pragma once

#include <future>
#include <string>
#include <thread>

#include "platform/local/server/net_socket.h"

namespace testing_support {

// What a client put in its LOGIN7 packet.
struct CapturedLogin {
  std::string userName;  // UTF-8
  std::string password;  // UTF-8, the packet's scrambling undone
};

// A listener on 127.0.0.1 that answers one client's PRELOGIN (no encryption), reads its LOGIN7
// and hangs up: enough to see what a driver sends, byte for byte, without a server. Gives the
// client at most ten seconds.
class TdsLoginCapture {
 public:
  TdsLoginCapture();
  ~TdsLoginCapture();
  TdsLoginCapture(const TdsLoginCapture&) = delete;
  TdsLoginCapture& operator=(const TdsLoginCapture&) = delete;

  int Port() const { return port_; }
  // The login read; raises std::runtime_error when none came.
  CapturedLogin Login();

 private:
  platform::local::net::Socket listener_;
  int port_ = 0;
  std::future<CapturedLogin> login_;
};

}  // namespace testing_support
