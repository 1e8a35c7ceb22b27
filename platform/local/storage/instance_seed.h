// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace platform::local {

class Catalogue;
class StagedFiles;

// Fills a new catalogue, inside the caller's transaction: the four system databases and two
// sample user databases, their empty files staged, and the SA login, whose password is
// $UTILBD_SA_PASSWORD when set and otherwise empty.
void SeedInstance(Catalogue& catalogue, const std::filesystem::path& instance, StagedFiles& staged);

}  // namespace platform::local
