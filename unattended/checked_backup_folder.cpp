// SPDX-License-Identifier: MIT
#include "unattended/checked_backup_folder.h"

#include <stdexcept>

#include "common/code_page.h"
#include "common/path.h"
#include "scripts/script_values.h"

namespace unattended {

// Resolves and checks the folder of a backup before anything is written there, and joins folder
// and file name without doubling the separator.
std::string PathInFolder(const std::string& folder, const std::string& name) {
  if (folder.ends_with(common::kPathSeparator)) return folder + name;
  return folder + common::kPathSeparator + name;
}

std::string CheckedBackupFolder(const BackupRequest& request, const std::string& fileName,
                                const BackupPorts& ports) {
  // Made absolute first, so the check sees the full path that will be used, not the shorter
  // relative one.
  const std::string folder = ports.folder.AbsolutePath(request.folder);
  scripts::CheckScriptValues({scripts::DatabaseNameValue(request.database),
                              scripts::BackupPathValue(PathInFolder(folder, fileName))},
                             common::CodePage::Numbered(ports.system.ScriptCodePage()));
  // Reached only by values that passed the check; the folder is not created.
  if (!ports.folder.Exists(folder)) throw std::runtime_error("A pasta " + folder + " não existe.");
  return folder;
}

}  // namespace unattended
