#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/system.h"

namespace fakes {

// Operating-system services over an in-memory set of files.
class FakeSystem final : public platform::System {
 public:
  struct Launch {
    std::string path;
    platform::Environment environment;
  };

  std::string ComputerName() override { return computerName; }
  std::string ProgramFilesDir() override { return programFilesDir; }
  std::string ExecutablePath() override { return executablePath; }
  platform::LocalDateTime Now() override { return now; }
  bool FileExists(const std::string& path) override { return files.count(path) > 0; }
  void RenameNoReplace(const std::string& from, const std::string& to) override;
  void WriteScript(const std::string& path, const std::string& text) override;
  void LaunchScript(const std::string& path, const platform::Environment& environment) override;

  std::string computerName = "CAIXA01";
  std::string programFilesDir = "C:\\Program Files";
// The folder the tests name with NativePath({"opt", "utilbd", ...}).
#ifdef _WIN32
  std::string executablePath = "\\opt\\utilbd\\utilbd.exe";
#else
  std::string executablePath = "/opt/utilbd/utilbd";
#endif
  platform::LocalDateTime now{2004, 3, 5, 14, 7, 9};
  bool renameFails = false;
  bool writeFails = false;

  // Existing files, by path, with their contents.
  std::map<std::string, std::string> files;
  std::vector<std::pair<std::string, std::string>> renames;
  std::vector<std::string> writtenScripts;
  std::vector<Launch> launches;
};

}  // namespace fakes
