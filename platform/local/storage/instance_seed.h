#pragma once

#include <filesystem>

namespace platform::local {

class Catalogue;

// Fills a new catalogue: the four system databases, two sample user databases and the SA login,
// whose password is $UTILBD_SA_PASSWORD when set and otherwise none that could open it.
void SeedInstance(Catalogue& catalogue, const std::filesystem::path& instance);

}  // namespace platform::local
