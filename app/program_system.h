// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/os/os_system.h"

namespace app {

// The operating system's services for the program with the chosen server adapter ("local" or
// "odbc"). Where the system names no program-files folder (no registry), the stand-in's own is
// reported when it is the server, and none for a real server: that folder is not this machine's.
platform::os::OsSystem ProgramSystem(const std::string& adapter);

}  // namespace app
