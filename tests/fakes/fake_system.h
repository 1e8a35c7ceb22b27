// SPDX-License-Identifier: MIT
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
    std::string workingFolder;
  };

  std::string ComputerName() override { return computerName; }
  std::string ProgramFilesDir() override { return programFilesDir; }
  std::string ExecutablePath() override { return executablePath; }
  platform::LocalDateTime Now() override { return now; }
  bool FileExists(const std::string& path) override { return files.count(path) > 0; }
  void RenameNoReplace(const std::string& from, const std::string& to) override;
  bool CanCreateFilesIn(const std::string& folder) override {
    return readOnlyFolders.count(folder) == 0;
  }
  std::string UserScriptFolder() override;
  int ScriptCodePage() override { return scriptCodePage; }
  // Keeps the text as it is, refusing it as the real one does when the code page cannot hold it.
  void WriteScript(const std::string& path, const std::string& text) override;
  void LaunchScript(const std::string& path, const platform::Environment& environment,
                    const std::string& workingFolder) override;
  bool OffersClient(const std::string& command) override { return clients.count(command) > 0; }
  platform::TrustedScriptLogin ScriptsTrustedLogin() override { return trustedLogin; }

  std::string computerName = "CAIXA01";
  std::string programFilesDir = "C:\\Program Files";
// The program's folder is the one the tests name with NativePath({"opt", "utilbd"}).
#ifdef _WIN32
  std::string executablePath = "\\opt\\utilbd\\utilbd.exe";
  std::string userScriptFolder = "C:\\Users\\ana\\AppData\\Local\\utilbd";
#else
  std::string executablePath = "/opt/utilbd/utilbd";
  std::string userScriptFolder = "/home/ana/.local/share/utilbd";
#endif
  platform::LocalDateTime now{2004, 3, 5, 14, 7, 9};
  int scriptCodePage = 850;
  std::set<std::string> clients = {"OSQL", "SQLCMD"};
  platform::TrustedScriptLogin trustedLogin = platform::TrustedScriptLogin::kWindowsIdentity;
  bool renameFails = false;
  bool writeFails = false;
  bool userScriptFolderFails = false;
  // Folders this user cannot create files in; every other one can.
  std::set<std::string> readOnlyFolders;
  // How often the user's script folder was asked for (and so created).
  int userScriptFolderRequests = 0;

  // Existing files, by path, with their contents.
  std::map<std::string, std::string> files;
  std::vector<std::pair<std::string, std::string>> renames;
  std::vector<std::string> writtenScripts;
  std::vector<Launch> launches;
};

}  // namespace fakes
