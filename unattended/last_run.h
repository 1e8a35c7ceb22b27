// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace unattended {

// What the log tells of the database's last run: "2026-12-21 02:30:00, OK", "..., FALHOU: why"
// or "..., não terminou"; nullopt when no line is of that database's runs. Warnings and the
// lines a run printed are not runs.
std::optional<std::string> LastRunResult(const std::vector<std::string>& logLines,
                                         const std::string& database);

}  // namespace unattended
