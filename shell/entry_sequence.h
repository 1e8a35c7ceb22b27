// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

#include "platform/ui.h"

namespace shell {

// The program's entry: the title, the main window (whose creation runs FormCreate), shown unless
// start-up already asked to end, then the event loop. `createWindow` builds the window's rules on
// its view and returns the object to keep alive for the run.
int RunEntrySequence(
    platform::Application& application, platform::MainView& view,
    const std::function<std::shared_ptr<platform::MainViewEvents>()>& createWindow);

}  // namespace shell
