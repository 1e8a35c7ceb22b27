// SPDX-License-Identifier: MIT
#include "scripts/script_writer.h"

#include "common/path.h"

namespace scripts {

// Finds a folder this user can write to, then writes the script there and launches it; the user's
// folder is asked for only when the program's own fails the test.
ScriptLocation ChooseScriptLocation(platform::System& system, const std::string& fileName) {
  const std::string besideProgram =
      common::FolderOfPath(system.ExecutablePath()) + common::kPathSeparator + fileName;
  if (system.CanCreateFilesIn(common::FolderOfPath(besideProgram))) return {besideProgram, {}};
  const std::string userFolder = system.UserScriptFolder();
  return {userFolder + common::kPathSeparator + fileName, userFolder};
}

void WriteAndLaunchScript(platform::System& system, const std::string& text,
                          const std::string& fileName, const platform::Environment& environment) {
  const ScriptLocation location = ChooseScriptLocation(system, fileName);
  // The file must exist before the launch. The added CR LF ends the last line, which the templates
  // leave open.
  system.WriteScript(location.path, text + "\r\n");
  system.LaunchScript(location.path, environment, location.workingFolder);
}

}  // namespace scripts
