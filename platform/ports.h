// SPDX-License-Identifier: MIT
#pragma once

#include "platform/database.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace platform {

// Everything the window's rules may ask of the outside world.
struct Ports {
  MainView& view;
  Dialogs& dialogs;
  Application& application;
  System& system;
  Settings& settings;
  Connection& connection;
};

}  // namespace platform
