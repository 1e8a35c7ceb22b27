// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/os/native.h"
#include "platform/os/script_launch.h"

namespace platform::os::native {

// Answers from the host name, the /proc link to the running executable and a runner program beside
// it; a failed lookup gives an empty string.
std::string ComputerName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The array's extra zero byte ends the name even when it fills the whole limit.
  if (::gethostname(name, HOST_NAME_MAX) != 0) return {};
  const std::string hostName(name);
  // "pc1.lan" gives "pc1"; without a dot, find returns npos and the whole name stays.
  return hostName.substr(0, hostName.find('.'));
}

std::string ProgramFilesDir(const std::string& programFilesDirElsewhere) {
  return programFilesDirElsewhere;
}

std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

void LaunchScript(const std::string& executablePath, const std::string& scriptPath,
                  const Environment& environment, const std::string& workingFolder) {
  const std::string runner =
      (std::filesystem::path(executablePath).parent_path() / "utilbd-cmd").string();
  LaunchWithRunner(runner, scriptPath, environment, workingFolder);
}

}  // namespace platform::os::native
