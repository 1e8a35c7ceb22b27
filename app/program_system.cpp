// SPDX-License-Identifier: MIT
#include "app/program_system.h"

#include "platform/local/offered_clients.h"
#include "platform/local/storage/instance.h"

namespace app {

namespace {

// Builds the OsSystem from a program-files folder, taken from the default instance folder for
// exactly "local" and left empty otherwise, and from StandInOffersClient, passed whatever the
// adapter.
std::string ProgramFilesWithoutRegistry(const std::string& adapter) {
  if (adapter != "local") return {};
  return platform::local::ProgramFilesFolder(platform::local::DefaultInstanceFolder()).string();
}

}  // namespace

platform::os::OsSystem ProgramSystem(const std::string& adapter) {
  // Over ODBC the batch runner's client has no Windows identity to log in with.
  const auto trustedLogin = adapter == "odbc" ? platform::TrustedScriptLogin::kConnectionLogin
                                              : platform::TrustedScriptLogin::kWindowsIdentity;
  return platform::os::OsSystem(ProgramFilesWithoutRegistry(adapter),
                                platform::local::StandInOffersClient, trustedLogin);
}

}  // namespace app
