// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/ui.h"

namespace shell {

// The login box as a pick list: it turns the choice into the client's login options
// (`LoginParameter`) and puts anything typed back to the last valid choice.
class LoginMode {
 public:
  explicit LoginMode(platform::MainView& view) : view_(view) {}

  // The two items, in order.
  void FillItems();
  // Selects the first item and remembers it; `LoginParameter` stays.
  void SelectFirst();
  void SetLoginParameter(std::string parameter) { loginParameter_ = std::move(parameter); }
  const std::string& LoginParameter() const { return loginParameter_; }

  void cbbLoginChange();

 private:
  platform::MainView& view_;
  int rememberedIndex_ = 0;
  std::string loginParameter_;
};

}  // namespace shell
