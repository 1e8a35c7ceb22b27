// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/os_system.h"
#include "platform/system.h"

namespace e2e {

// The real operating-system services, except that the executable lives in a test folder and a
// launched script runs to its end before LaunchScript returns, so a test can look at the server
// afterwards: in utilbd-cmd, or on Windows in the system's command interpreter.
class ScriptRunningSystem final : public platform::System {
 public:
  ScriptRunningSystem(std::filesystem::path executableFolder, std::filesystem::path instance);

  std::string ComputerName() override { return os_.ComputerName(); }
  std::string ProgramFilesDir() override {
    return programFilesDir ? *programFilesDir : os_.ProgramFilesDir();
  }
  std::string ExecutablePath() override {
    const std::u8string path = (executableFolder_ / "utilbd").make_preferred().u8string();
    return std::string(path.begin(), path.end());
  }
  platform::LocalDateTime Now() override { return os_.Now(); }
  bool FileExists(const std::string& path) override { return os_.FileExists(path); }
  void RenameNoReplace(const std::string& from, const std::string& to) override {
    os_.RenameNoReplace(from, to);
  }
  int ScriptCodePage() override { return os_.ScriptCodePage(); }
  bool CanCreateFilesIn(const std::string& folder) override { return os_.CanCreateFilesIn(folder); }
  std::string UserScriptFolder() override { return os_.UserScriptFolder(); }
  void WriteScript(const std::string& path, const std::string& text) override {
    os_.WriteScript(path, text);
  }
  void LaunchScript(const std::string& path, const platform::Environment& environment,
                    const std::string& workingFolder) override;
  // What the stand-in offers: $UTILBD_CLIENTS, else both.
  bool OffersClient(const std::string& command) override;
  platform::TrustedScriptLogin ScriptsTrustedLogin() override { return trustedLogin; }

  // The program-files folder in place of the system's (empty: missing from the registry).
  std::optional<std::string> programFilesDir;
  // Run once the script is written, before it starts (a file changed meanwhile).
  std::function<void()> beforeRun;
  // In place of utilbd-cmd (not on Windows), with variables of its own (stop points).
  std::optional<std::string> interpreter;
  platform::Environment interpreterEnvironment;
  // On Windows, a folder beside the test executable put first on the PATH, whose OSQL.exe the
  // interpreter then runs.
  std::optional<std::string> clientFolder;
  // What the last script printed, and its exit code.
  std::string output;
  int exitCode = -1;
  std::vector<std::string> launched;
  // How utilbd-cmd's client logs in on a "-E" line: kConnectionLogin where the settings choose
  // the ODBC adapter.
  platform::TrustedScriptLogin trustedLogin = platform::TrustedScriptLogin::kWindowsIdentity;

 private:
  std::filesystem::path executableFolder_;
  std::filesystem::path instance_;
  platform::os::OsSystem os_;
};

}  // namespace e2e
