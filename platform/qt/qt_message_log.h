// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace platform::qt {

// Qt's own diagnostics (screen scaling, fonts, icons) are for whoever looks after the program,
// not for the console the user started it from: from this call on they go to QtMessageLogPath(),
// which is made only when the first one comes. A log that cannot be written loses them.
void SendQtMessagesToLog();

// utilbd-qt.log in the user's data folder ($XDG_DATA_HOME/utilbd, %LOCALAPPDATA%\utilbd),
// started anew once it passes 1 MiB.
std::string QtMessageLogPath();

}  // namespace platform::qt
