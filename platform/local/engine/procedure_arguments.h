// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::local {

// A procedure's positional arguments after the count was checked: one entry per parameter,
// nullopt for an omitted one or NULL.
using ProcedureArguments = std::vector<std::optional<std::string>>;

}  // namespace platform::local
