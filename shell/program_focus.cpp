// SPDX-License-Identifier: MIT
#include "shell/program_focus.h"

namespace shell {

// Focuses the control first, then selects all of its text.
void GiveFocus(platform::MainView& view, platform::Control control) {
  view.SetFocus(control);
  view.SelectAllText(control);
}

}  // namespace shell
