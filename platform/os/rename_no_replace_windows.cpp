// SPDX-License-Identifier: MIT
#include <windows.h>

#include <QString>
#include <string>
#include <system_error>

#include "platform/os/rename_no_replace.h"
#include "platform/system.h"

namespace platform::os {

// Without MOVEFILE_REPLACE_EXISTING an existing target makes the call fail.
void RenameNoReplace(const std::string& from, const std::string& to) {
  // Paths are UTF-8, while MoveFileExW takes UTF-16.
  const std::wstring wideFrom = QString::fromStdString(from).toStdWString();
  const std::wstring wideTo = QString::fromStdString(to).toStdWString();
  // Zero also leaves out MOVEFILE_COPY_ALLOWED, so a file is not moved to another volume by
  // copying.
  if (::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), 0)) return;
  // Read at once, since later calls may overwrite the thread's last error.
  const DWORD error = ::GetLastError();
  throw SystemError("Não foi possível renomear \"" + from + "\" para \"" + to +
                    "\": " + std::system_category().message(static_cast<int>(error)));
}

}  // namespace platform::os
