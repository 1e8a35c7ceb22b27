// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sql/odbc_values.h"

namespace platform::sql {

// Every row of the result set open on the statement, read straight through the ODBC API, each
// value the text Qt's ODBC driver makes of it: the driver's own text for character types, GUIDs
// and any type Qt's driver does not class; the number for integers and decimals, the date and
// time in ISO form, and binary data as UTF-8. Raises DatabaseError with the driver's message when
// a row or a value cannot be read.
std::vector<std::vector<std::optional<std::string>>> ReadRows(SQLHSTMT statement);

}  // namespace platform::sql
