// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/product_version.h"
#include "platform/database.h"
#include "platform/local/storage/backup_file.h"

namespace platform::local {

using common::ProductVersion;

// The version of the server that made the set; a set of the earlier formats names none and is
// taken as made by the server reading it.
ProductVersion MadeBy(const std::filesystem::path& instance, const BackupSet& set);

// Raises ServerError 3169, in the words of the instance's server, when a newer server made the
// set: no server restores or verifies what a later one wrote.
void RefuseNewerServersSet(const std::filesystem::path& instance, const BackupSet& set);

// What RESTORE HEADERONLY answers for these sets of the file (each with its position, from 1):
// the columns of the instance's server, one row per set.
struct PlacedSet {
  int position;
  BackupSet set;
};
platform::RowSet HeaderRows(const std::filesystem::path& instance,
                            const std::vector<PlacedSet>& sets);

}  // namespace platform::local
