// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/system.h"

// The services whose implementation differs between Windows and the other systems.
namespace platform::os::native {

// Empty when the system cannot tell.
std::string ComputerName();
// Windows reads the registry; elsewhere the stand-in's folder given by the caller is the answer.
std::string ProgramFilesDir(const std::string& programFilesDirElsewhere);
// Asked of the system itself, for when no Qt application object exists.
std::string ExecutablePath();
// Never waits and never reports; an empty working folder keeps this process's current one.
void LaunchScript(const std::string& executablePath, const std::string& scriptPath,
                  const Environment& environment, const std::string& workingFolder);

}  // namespace platform::os::native
