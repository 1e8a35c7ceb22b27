// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace platform::local {

// The stand-in server's instance folder: $UTILBD_INSTANCE when set, else a per-user folder.
std::filesystem::path DefaultInstanceFolder();

// The stand-in's own program-files folder: instance/"Program Files"; on Windows, for the
// machine's own instance (not one named by UTILBD_INSTANCE), the one the registry names when its
// server data folder can be written there.
std::filesystem::path ProgramFilesFolder(const std::filesystem::path& instance);

// Where CREATE DATABASE puts its files, laid out as the server the instance plays has it
// (server_identity.h).
std::filesystem::path DataFolder(const std::filesystem::path& instance);

// The catalogue file of the instance.
std::filesystem::path CatalogueFile(const std::filesystem::path& instance);

// A path as the server receives it, made a file of this machine: POSIX absolute paths stay,
// "C:\a" becomes instance/"C/a", "\a" becomes instance/"a", "\" and "/" both separate, and a
// relative path is taken in the instance folder (the server's working folder). On Windows drive
// and network paths stay as they are, but those under the registry's program-files folder move
// under ProgramFilesFolder when that is the instance's own.
std::filesystem::path ResolveServerPath(const std::filesystem::path& instance,
                                        const std::string& serverPath);

}  // namespace platform::local
