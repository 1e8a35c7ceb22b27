// SPDX-License-Identifier: MIT
#include "platform/local/server/login_throttle.h"

#include <algorithm>

#include "common/text.h"

namespace platform::local {
namespace {

// Counts recent failed logins by upper-cased name in a map that a mutex guards, so threads can
// share it. Failed only computes the delay, and the caller must do the waiting; Succeeded drops
// the entry.
constexpr std::chrono::milliseconds kStep{100};
constexpr std::chrono::milliseconds kLongest{3000};
constexpr std::chrono::minutes kForgotten{1};
constexpr std::size_t kNamesKept = 10000;

}  // namespace

std::chrono::milliseconds LoginThrottle::Failed(const std::string& name, Clock::time_point now) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (failures_.size() >= kNamesKept) {
    std::erase_if(failures_,
                  [&](const auto& entry) { return now - entry.second.last > kForgotten; });
    // When no entry is old enough to drop, all go: the map stays bounded, and the delays start
    // over.
    if (failures_.size() >= kNamesKept) failures_.clear();
  }
  Failures& failures = failures_[common::UpperCase(name)];
  if (now - failures.last > kForgotten) failures.count = 0;
  failures.last = now;
  ++failures.count;
  // The third failure gives 300 ms; from the thirtieth on it is 3 s.
  return std::min(kLongest, kStep * failures.count);
}

void LoginThrottle::Succeeded(const std::string& name) {
  const std::lock_guard<std::mutex> lock(mutex_);
  failures_.erase(common::UpperCase(name));
}

}  // namespace platform::local
