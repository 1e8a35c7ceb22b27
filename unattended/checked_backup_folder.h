// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "unattended/unattended_backup.h"

namespace unattended {

// The file's path in the folder; a root ("/", "C:\") already ends in its separator.
std::string PathInFolder(const std::string& folder, const std::string& name);

// The request's folder made absolute, once the database's name and the path of `fileName` in it
// pass the script values' gate in the system's script code page and the folder exists. Raises an
// exception saying which does not.
std::string CheckedBackupFolder(const BackupRequest& request, const std::string& fileName,
                                const BackupPorts& ports);

}  // namespace unattended
