// SPDX-License-Identifier: MIT
#include "platform/local/tds/product_version.h"

#include <sstream>

namespace platform::local::tds {

// Reads up to three dotted numbers; text that ends early leaves the later parts as constructed.
ProductVersion ParseProductVersion(const std::string& text) {
  ProductVersion version;
  std::istringstream parts(text);
  char dot = 0;
  parts >> version.major >> dot >> version.minor >> dot >> version.build;
  return version;
}

}  // namespace platform::local::tds
