// SPDX-License-Identifier: MIT
#include "common/product_version.h"

#include <sstream>

namespace common {

ProductVersion ParseProductVersion(const std::string& text) {
  ProductVersion version;
  std::istringstream parts(text);
  char dot = 0;
  parts >> version.major >> dot >> version.minor >> dot >> version.build;
  return version;
}

}  // namespace common
