// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace e2e {

// The file's bytes, as a script or a backup holds them.
std::string ReadFile(const std::filesystem::path& file);

// Makes the file hold `bytes` alone.
void WriteAll(const std::filesystem::path& file, const std::string& bytes);

// Gives an existing database of the instance other logical file names, as whoever made it may
// have chosen them.
void GiveLogicalNames(const std::filesystem::path& instance, const std::string& database,
                      const std::string& dataName, const std::string& logName);

}  // namespace e2e
