// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::local {

// Looks up an environment variable by name, ignoring letter case as the interpreter does.
using VariableLookup = std::function<std::optional<std::string>(const std::string&)>;

// Expands a line of a batch file as the command interpreter does: "%%" is "%", "%0" to "%9"
// the batch's arguments (0: the file itself), "%*" all its arguments, "%NAME%" the variable's
// value or nothing when it is not set, and a "%" without its closing partner is dropped.
std::string ExpandBatchLine(std::string_view line, const VariableLookup& lookup,
                            const std::vector<std::string>& batchArguments);

}  // namespace platform::local
