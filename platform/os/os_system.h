// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "platform/system.h"

namespace platform::os {

// The operating system's services for the program.
class OsSystem final : public platform::System {
 public:
  // Where there is no registry and no real server client: `programFilesDirElsewhere` is the
  // program-files folder reported, `offersClientElsewhere` says which client the batch runner
  // runs (none when empty) and `trustedLoginElsewhere` how it logs in on a "-E" line.
  using ClientLookup = std::function<bool(const std::string&)>;
  explicit OsSystem(
      std::string programFilesDirElsewhere, ClientLookup offersClientElsewhere = {},
      TrustedScriptLogin trustedLoginElsewhere = TrustedScriptLogin::kWindowsIdentity);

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
  bool OffersClient(const std::string& command) override;
  TrustedScriptLogin ScriptsTrustedLogin() override;

 private:
  std::string programFilesDirElsewhere_;
  ClientLookup offersClientElsewhere_;
  TrustedScriptLogin trustedLoginElsewhere_;
};

}  // namespace platform::os
