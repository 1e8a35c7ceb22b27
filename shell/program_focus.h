// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui.h"

namespace shell {

// The program moves the focus into a box with the box's whole text selected, as Tab does: what
// the user types next replaces the name shown instead of being added to it.
void GiveFocus(platform::MainView& view, platform::Control control);

}  // namespace shell
