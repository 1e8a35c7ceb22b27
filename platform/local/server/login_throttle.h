// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace platform::local {

// Slows the failed logins of one name: each failure of a name waits a little longer before its
// answer than the one before (100 ms more each time, at most 3 s), until the name logs in or a
// minute passes without a failure. Guessing passwords then costs time; a right password never
// waits.
class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  // Counts a failure of `name` (in any letter case) and returns how long its answer waits.
  std::chrono::milliseconds Failed(const std::string& name, Clock::time_point now = Clock::now());
  void Succeeded(const std::string& name);

 private:
  struct Failures {
    int count = 0;
    Clock::time_point last;
  };
  std::mutex mutex_;
  std::map<std::string, Failures> failures_;
};

}  // namespace platform::local
