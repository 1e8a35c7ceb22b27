// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace platform::qt {

// The processors this process may run on (its affinity), at least 1: more threads than that
// only contend with each other.
std::size_t UsableCores();

}  // namespace platform::qt
