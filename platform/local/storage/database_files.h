// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

#include "platform/local/storage/catalogue_records.h"
#include "platform/local/storage/sqlite_database.h"

namespace platform::local {

// The record of a new database: NAME.mdf and NAME_log.LDF in the data folder, with the logical
// names NAME_Data and NAME_Log. Raises ServerError for a name that cannot be a file name.
DatabaseRecord PlanDatabaseFiles(const std::filesystem::path& instance, const std::string& name);

// Raise std::filesystem::filesystem_error on failure.
Bytes ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const Bytes& bytes);

}  // namespace platform::local
