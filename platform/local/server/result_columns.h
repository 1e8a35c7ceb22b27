// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/local/tds/tds_tokens.h"

namespace platform::local::tds {

// The real server's type of each column the engine answers with: names nvarchar(128), the
// file list's sizes numeric(20,0), its type char(1); any other column nvarchar(4000).
std::vector<Column> ResultColumns(const std::vector<std::string>& names);

// The number the real server gives an informational message of the engine (4035 for
// "Processed ... pages", 3014 when a backup or restore ends), 0 (as PRINT has it) for any other.
int InfoNumber(const std::string& text);

}  // namespace platform::local::tds
