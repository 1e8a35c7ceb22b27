#pragma once

#include <filesystem>
#include <string>

namespace platform::local {

// The stand-in server's instance folder: $UTILBD_INSTANCE when set, else a per-user folder.
std::filesystem::path DefaultInstanceFolder();

// The stand-in's own program-files folder: instance/"Program Files".
std::filesystem::path ProgramFilesFolder(const std::filesystem::path& instance);

// Where CREATE DATABASE puts its files, laid out as the server the instance plays has it
// (server_identity.h).
std::filesystem::path DataFolder(const std::filesystem::path& instance);

// The catalogue file of the instance.
std::filesystem::path CatalogueFile(const std::filesystem::path& instance);

// A path as the server receives it, made a file of this machine: POSIX absolute paths stay,
// "C:\a" becomes instance/"C/a", "\a" becomes instance/"a", "\" and "/" both separate, and a
// relative path is taken in the instance folder (the server's working folder).
std::filesystem::path ResolveServerPath(const std::filesystem::path& instance,
                                        const std::string& serverPath);

}  // namespace platform::local
