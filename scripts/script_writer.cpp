#include "scripts/script_writer.h"

#include "common/path.h"

namespace scripts {

std::string ScriptPath(const std::string& executablePath, const std::string& fileName) {
  return common::FolderOfPath(executablePath) + common::kPathSeparator + fileName;
}

void WriteAndLaunchScript(platform::System& system, const std::string& text,
                          const std::string& fileName, const platform::Environment& environment) {
  const std::string path = ScriptPath(system.ExecutablePath(), fileName);
  system.WriteScript(path, text + "\r\n");
  system.LaunchScript(path, environment);
}

}  // namespace scripts
