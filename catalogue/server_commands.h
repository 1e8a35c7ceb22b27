// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "platform/ports.h"

namespace catalogue {

// The application login whose default database the pop-up menu sets.
inline constexpr std::string_view kApplicationLogin = "VELMORA";

// The default-database procedure; the login and the database are bound, never spliced in.
inline constexpr std::string_view kSetDefaultDatabaseStatement =
    "EXEC SP_DEFAULTDB :P_LOGIN, :P_DATABASE";

// "DROP DATABASE" with the trimmed name bracket-quoted, "]" doubled: nothing in the name can
// change what runs.
std::string DropDatabaseStatement(std::string_view name);

// Asks, then makes the database the application login's default one. Errors propagate.
void SetDefaultDatabase(const platform::Ports& ports, const std::string& name);

}  // namespace catalogue
