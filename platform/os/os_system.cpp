// SPDX-License-Identifier: MIT
#include "platform/os/os_system.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <filesystem>
#include <optional>
#include <utility>

#include "common/code_page.h"
#include "platform/os/native.h"
#include "platform/os/oem_code_page.h"
#include "platform/os/rename_no_replace.h"
#include "platform/os/script_file.h"
#include "platform/os/script_folder.h"
#include "platform/os/utf8_path.h"

namespace platform::os {

// Serves the program's system calls by handing each to Qt, the standard library or a platform
// function, turning paths and text into the form that one needs. The three values stored here are
// the only state; they answer for what a system other than Windows cannot tell. Writing a script
// depends on the code page reported here, and launching one on this program's own path.
OsSystem::OsSystem(std::string programFilesDirElsewhere, ClientLookup offersClientElsewhere,
                   TrustedScriptLogin trustedLoginElsewhere)
    : programFilesDirElsewhere_(std::move(programFilesDirElsewhere)),
      offersClientElsewhere_(std::move(offersClientElsewhere)),
      trustedLoginElsewhere_(trustedLoginElsewhere) {}

std::string OsSystem::ComputerName() {
  return native::ComputerName();
}

std::string OsSystem::ProgramFilesDir() {
  return native::ProgramFilesDir(programFilesDirElsewhere_);
}

std::string OsSystem::ExecutablePath() {
  // Qt knows the program's path only while an application object exists; before or without one the
  // system is asked directly.
  if (QCoreApplication::instance() != nullptr) {
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString();
  }
  return native::ExecutablePath();
}

LocalDateTime OsSystem::Now() {
  // Date and time come from one reading of the clock, so a call at midnight cannot pair the old
  // day with 00:00:00.
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

bool OsSystem::FileExists(const std::string& path) {
  // With an error code passed in, a missing or unreachable path gives false instead of an
  // exception. A folder gives false too.
  std::error_code error;
  return std::filesystem::is_regular_file(Utf8Path(path), error);
}

void OsSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  // The os:: prefix picks the free function; without it the name would find this member and call
  // itself without end.
  os::RenameNoReplace(from, to);
}

int OsSystem::ScriptCodePage() {
  return OemCodePage();
}

bool OsSystem::CanCreateFilesIn(const std::string& folder) {
  return os::CanCreateFilesIn(folder);
}

std::string OsSystem::UserScriptFolder() {
  return os::UserScriptFolder();
}

void OsSystem::WriteScript(const std::string& path, const std::string& text) {
  // The text is encoded in full before the file is touched, so a character the code page lacks
  // leaves an earlier script at the path as it was.
  const int number = ScriptCodePage();
  std::optional<std::string> bytes;
  try {
    bytes = common::CodePage::Numbered(number).Encode(text);
  } catch (const common::CodePageError& error) {
    throw SystemError(error.what());
  }
  if (!bytes) {
    throw SystemError("O script " + path + " tem caracteres que a página de código " +
                      std::to_string(number) + " não representa.");
  }
  WriteScriptFile(path, *bytes);
}

void OsSystem::LaunchScript(const std::string& path, const Environment& environment,
                            const std::string& workingFolder) {
  // The first argument offers this very program as the script's runner; the Windows implementation
  // ignores it and lets the shell open the script.
  native::LaunchScript(ExecutablePath(), path, environment, workingFolder);
}

#ifdef _WIN32
// What the command interpreter would find: a program of that name in a folder of the PATH.
bool OsSystem::OffersClient(const std::string& command) {
  const QString path = qEnvironmentVariable("PATH");
  // With C:\Tools in the PATH, the command "abc" is looked for as C:\Tools\abc.exe, then .com,
  // .bat and .cmd. A folder that cannot be read counts as having no match.
  for (const QString& folder : path.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    for (const char* extension : {".exe", ".com", ".bat", ".cmd"}) {
      std::error_code error;
      const auto file = Utf8Path(folder.toStdString() + "\\" + command + extension);
      if (std::filesystem::is_regular_file(file, error)) return true;
    }
  }
  return false;
}
#else
bool OsSystem::OffersClient(const std::string& command) {
  // An empty function is tested first because calling it would throw; it means that no client is
  // offered.
  return offersClientElsewhere_ && offersClientElsewhere_(command);
}
#endif

// The real client on Windows has the user's identity.
TrustedScriptLogin OsSystem::ScriptsTrustedLogin() {
#ifdef _WIN32
  return TrustedScriptLogin::kWindowsIdentity;
#else
  return trustedLoginElsewhere_;
#endif
}

}  // namespace platform::os
