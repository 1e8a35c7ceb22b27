// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/ports.h"

namespace catalogue {

// What the start-up connection tried, for the details of its fixed message: the driver's or
// server's own message, then the server, the adapter and the login, each with the utilbd-config
// command that changes it.
std::string ConnectionFailureDetails(const platform::Ports& ports,
                                     const std::string& driverMessage);

}  // namespace catalogue
