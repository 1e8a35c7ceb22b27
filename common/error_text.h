// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace common {

// How an error nobody caught is worded: its message, with a "." added when the message's last
// character sorts after ".".
std::string DefaultErrorText(const std::string& message);

}  // namespace common
