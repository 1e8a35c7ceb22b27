// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace platform::local {

// The text a database holds in its data file: how tests put data into a database and read it
// back after a backup and restore. Raise ServerError 911 for an unknown database.
void WriteDatabasePayload(const std::filesystem::path& instance, const std::string& database,
                          const std::string& text);
std::string ReadDatabasePayload(const std::filesystem::path& instance, const std::string& database);

}  // namespace platform::local
