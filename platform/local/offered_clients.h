// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace platform::local {

// Whether the stand-in's batch runner runs the server client "OSQL" or "SQLCMD" (any letter
// case): those named in $UTILBD_CLIENTS, a comma-separated list, else both, as on a machine
// with the tools of both a 2000 and a later server.
bool StandInOffersClient(const std::string& command);

}  // namespace platform::local
