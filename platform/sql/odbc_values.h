// SPDX-License-Identifier: MIT
#pragma once

#ifdef _WIN32
#include <windows.h>  // the types sql.h builds on
#endif

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <optional>
#include <string>

namespace platform::sql {

// The column's value in the current row as the driver's text of it, read in as many pieces as
// it takes; nullopt for NULL. Raises DatabaseError when the driver gives none.
std::optional<std::string> TextValue(SQLHSTMT statement, SQLUSMALLINT column);

// Raises DatabaseError with the texts of every diagnostic record the last call on the statement
// left, one after another, or `otherwise` when it left none.
[[noreturn]] void FailWithDiagnostics(SQLHSTMT statement, const char* otherwise);

}  // namespace platform::sql
