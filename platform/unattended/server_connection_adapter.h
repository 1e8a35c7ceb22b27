// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/database.h"

namespace platform::unattended {

// The adapter the program itself connects through, from the same settings: the stand-in in
// this process, or a real server over the configured ODBC driver.
std::unique_ptr<platform::Connection> ProgramConnection();

}  // namespace platform::unattended
