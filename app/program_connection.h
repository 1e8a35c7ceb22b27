// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/database.h"
#include "platform/settings/server_settings.h"

namespace app {

// The connection the program's tools reach the server through, as the settings choose it: the
// stand-in in this process, or a real server over the configured ODBC driver.
std::unique_ptr<platform::Connection> ProgramConnection(
    const platform::settings::ServerSettings& server);

}  // namespace app
