// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "catalogue/query.h"
#include "catalogue/server_facts.h"
#include "platform/ports.h"

namespace scripts {

// What the script operations read of the main window's state.
struct ScriptContext {
  const platform::Ports& ports;
  catalogue::Query& adqDatabase;
  std::string loginParameter;
  std::string programFilesDir;
  std::string backupFileArg;
  const catalogue::ServerFacts& server;
};

}  // namespace scripts
