// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace common {

// A server's product version, "8.00.2039" or "15.0.2000.5", as SERVERPROPERTY gives it.
struct ProductVersion {
  int major = 0;
  int minor = 0;
  int build = 0;
};

// Missing or unreadable parts are 0.
ProductVersion ParseProductVersion(const std::string& text);

}  // namespace common
