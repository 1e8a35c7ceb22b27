// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/local/engine/sql_type.h"
#include "platform/local/tds/tds_tokens.h"

namespace platform::local::tds {

// The engine's result columns as the protocol describes them.
std::vector<Column> ResultColumns(const std::vector<std::string>& names,
                                  const std::vector<SqlType>& types);

// Whether a row needs WireRow: only a varbinary's value travels other than as the engine gives it.
bool HasBinaryColumn(const std::vector<SqlType>& types);

// A row's values as the protocol carries them: a varbinary's "0x..." text as its bytes.
std::vector<std::optional<std::string>> WireRow(const std::vector<SqlType>& types,
                                                std::vector<std::optional<std::string>> row);

}  // namespace platform::local::tds
