// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"

namespace fakes {

// Records what the program asks of its application object and starts no event loop: Run returns 0
// at once, and a termination request just raises a counter, so repeated requests can be told from
// one.
class FakeApplication final : public platform::Application {
 public:
  void SetTitle(const std::string& text) override { title = text; }
  std::vector<std::string> Arguments() const override { return arguments; }
  void RequestTermination() override { ++terminationRequests; }
  bool TerminationRequested() const override { return terminationRequests > 0; }
  int Run() override {
    ran = true;
    return 0;
  }

  std::string title;
  std::vector<std::string> arguments;
  int terminationRequests = 0;
  bool ran = false;
};

}  // namespace fakes
