#pragma once

#include <exception>
#include <string>

#include "platform/ui.h"

namespace shell {

// The error's message with a "." added when its last character sorts after ".".
std::string DefaultErrorText(const std::string& message);

// Shows an error that no handler caught, in an error box; the program goes on.
void ShowDefaultError(platform::Dialogs& dialogs, const std::exception& error);

}  // namespace shell
