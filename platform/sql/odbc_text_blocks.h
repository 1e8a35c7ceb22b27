// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sql/odbc_values.h"

namespace platform::sql {

// Texts of at most this many characters are read into bound buffers.
inline constexpr SQLULEN kLargestBoundText = 4000;

// Every row of a result whose columns are all texts of these lengths (1 to kLargestBoundText
// characters each), a block of rows a call: the driver manager's and the driver's cost of a
// call, paid once a value when each is asked for on its own, comes to most of a long list's
// time. Raises DatabaseError with the driver's message when a block cannot be read, and when a
// value is longer than its column says.
std::vector<std::vector<std::optional<std::string>>> ReadTextBlocks(
    SQLHSTMT statement, const std::vector<SQLULEN>& lengths);

}  // namespace platform::sql
