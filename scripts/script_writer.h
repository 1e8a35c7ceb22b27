#pragma once

#include <string>

#include "platform/system.h"

namespace scripts {

// The script's path: the folder of the executable, the platform's separator, the file name.
std::string ScriptPath(const std::string& executablePath, const std::string& fileName);

// Writes the expanded text and one CR LF beside the executable and launches it without waiting.
void WriteAndLaunchScript(platform::System& system, const std::string& text,
                          const std::string& fileName, const platform::Environment& environment);

}  // namespace scripts
