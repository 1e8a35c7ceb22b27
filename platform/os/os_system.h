#pragma once

#include <string>

#include "platform/system.h"

namespace platform::os {

// The operating system's services for the program.
class OsSystem final : public platform::System {
 public:
  // `programFilesDirElsewhere` is the program-files folder reported where there is no registry.
  explicit OsSystem(std::string programFilesDirElsewhere);

  std::string ComputerName() override;
  std::string ProgramFilesDir() override;
  std::string ExecutablePath() override;
  LocalDateTime Now() override;
  bool FileExists(const std::string& path) override;
  void RenameNoReplace(const std::string& from, const std::string& to) override;
  int ScriptCodePage() override;
  bool CanCreateFilesIn(const std::string& folder) override;
  std::string UserScriptFolder() override;
  void WriteScript(const std::string& path, const std::string& text) override;
  void LaunchScript(const std::string& path, const Environment& environment,
                    const std::string& workingFolder) override;

 private:
  std::string programFilesDirElsewhere_;
};

}  // namespace platform::os
