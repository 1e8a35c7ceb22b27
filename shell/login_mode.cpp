// SPDX-License-Identifier: MIT
#include "shell/login_mode.h"

#include "scripts/login_options.h"

namespace shell {

using platform::Control;

// Fills the login box and turns its selected row into login options: row 0 gives kWindowsLogin,
// row 1 gives kSaLogin. FillItems has to run before the other two, which refer to rows by index.
void LoginMode::FillItems() {
  view_.ClearItems(Control::cbbLogin);
  view_.AddItems(Control::cbbLogin, {"Windows NT", "SA"});
}

void LoginMode::SelectFirst() {
  view_.SetItemIndex(Control::cbbLogin, 0);
  rememberedIndex_ = 0;
}

void LoginMode::cbbLoginChange() {
  const int index = view_.ItemIndex(Control::cbbLogin);
  if (index == 0) {
    loginParameter_ = scripts::kWindowsLogin;
    rememberedIndex_ = 0;
  } else if (index == 1) {
    loginParameter_ = scripts::kSaLogin;
    rememberedIndex_ = 1;
  }
  // With any other index the parameter stays; after "SA" was chosen, typed text becomes "SA"
  // again.
  view_.SetText(Control::cbbLogin, view_.Item(Control::cbbLogin, rememberedIndex_));
}

}  // namespace shell
