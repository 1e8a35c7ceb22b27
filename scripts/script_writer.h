// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/system.h"

namespace scripts {

// Where a script is written and where its console starts (empty: the program's current folder).
struct ScriptLocation {
  std::string path;
  std::string workingFolder;

  bool operator==(const ScriptLocation&) const = default;
};

// Beside the executable when this user may create files there; otherwise, as for a program
// installed in a system folder, in the user's own script folder, where the console then starts.
ScriptLocation ChooseScriptLocation(platform::System& system, const std::string& fileName);

// Writes the expanded text and one CR LF where ChooseScriptLocation says and launches it
// without waiting.
void WriteAndLaunchScript(platform::System& system, const std::string& text,
                          const std::string& fileName, const platform::Environment& environment);

}  // namespace scripts
