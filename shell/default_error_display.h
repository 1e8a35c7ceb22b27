// SPDX-License-Identifier: MIT
#pragma once

#include <exception>

#include "platform/ui.h"

namespace shell {

// Shows an error that no handler caught, in an error box; the program goes on.
void ShowDefaultError(platform::Dialogs& dialogs, const std::exception& error);

}  // namespace shell
