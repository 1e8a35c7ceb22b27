// SPDX-License-Identifier: MIT
#include "fake_system.h"

#include "common/code_page.h"

namespace fakes {

// Carries out file operations on an in-memory map and records those that succeed; a refused rename
// or write throws before the map or its record changes. Launching a script stores the call and
// runs nothing.
void FakeSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  // The source must exist and the target must not, so renaming a path to itself is refused as
  // well.
  if (renameFails || files.count(from) == 0 || files.count(to) > 0) {
    throw platform::SystemError("cannot rename " + from);
  }
  files[to] = files[from];
  files.erase(from);
  renames.emplace_back(from, to);
}

std::string FakeSystem::UserScriptFolder() {
  // Counted ahead of the failure check, so refused requests show up too.
  ++userScriptFolderRequests;
  if (userScriptFolderFails) {
    throw platform::SystemError("Não foi possível criar a pasta \"" + userScriptFolder + "\"");
  }
  return userScriptFolder;
}

void FakeSystem::WriteScript(const std::string& path, const std::string& text) {
  if (writeFails) throw platform::SystemError("Permission denied: " + path);
  // Encoding serves as a check alone; its result is dropped and the original text is stored.
  if (!common::CodePage::Numbered(scriptCodePage).Encode(text)) {
    throw platform::SystemError("not in the code page: " + path);
  }
  files[path] = text;
  writtenScripts.push_back(path);
}

void FakeSystem::LaunchScript(const std::string& path, const platform::Environment& environment,
                              const std::string& workingFolder) {
  launches.push_back({path, environment, workingFolder});
}

}  // namespace fakes
