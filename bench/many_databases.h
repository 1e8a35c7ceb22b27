// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// Creates a stand-in instance in the folder holding a user database of each name, as CREATE
// DATABASE leaves it (its catalogue row, its two empty files in the data folder and its lock
// file) but with the rows in one transaction and no syncs, so that large instances are made in
// seconds. Names that repeat another, letter case ignored, are left out; returns the names
// kept, upper-cased and in the catalogue's order, as the program lists them.
std::vector<std::string> MakeInstanceWith(const std::filesystem::path& instance,
                                          const std::vector<std::string>& names);

void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace bench
