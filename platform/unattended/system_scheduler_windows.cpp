// SPDX-License-Identifier: MIT
#include <windows.h>

#include <QString>

#include "platform/os/script_folder.h"

#include "platform/unattended/system_scheduler.h"
#include "platform/unattended/windows_scheduler.h"

namespace platform::unattended {
namespace {

// By its full path: a schtasks.exe in the current folder is never the one run.
std::string SchtasksPath() {
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    throw platform::SystemError("Não foi possível saber a pasta do sistema do Windows.");
  }
  return QString::fromWCharArray(folder, static_cast<int>(length)).toStdString() + "\\schtasks.exe";
}

}  // namespace

std::unique_ptr<platform::Scheduler> SystemScheduler(CommandRunner& runner) {
  return std::make_unique<WindowsScheduler>(SchtasksPath(), static_cast<int>(::GetOEMCP()),
                                            platform::os::UserScriptFolder(), runner);
}

}  // namespace platform::unattended
