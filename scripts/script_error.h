// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace scripts {

// A script operation that cannot go on; its message is shown to the user as it stands.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace scripts
