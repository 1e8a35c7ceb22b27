// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/local/engine/sql_type.h"
#include "platform/local/tds/tds_tokens.h"

namespace platform::local::tds {

// The engine's result columns as the protocol describes them.
std::vector<Column> ResultColumns(const std::vector<std::string>& names,
                                  const std::vector<SqlType>& types);

}  // namespace platform::local::tds
