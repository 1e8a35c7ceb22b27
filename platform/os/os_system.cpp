#include "platform/os/os_system.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <filesystem>
#include <utility>

#include "platform/os/native.h"
#include "platform/os/rename_no_replace.h"
#include "platform/os/script_file.h"
#include "platform/os/utf8_path.h"

namespace platform::os {

OsSystem::OsSystem(std::string programFilesDirElsewhere)
    : programFilesDirElsewhere_(std::move(programFilesDirElsewhere)) {}

std::string OsSystem::ComputerName() {
  return native::ComputerName();
}

std::string OsSystem::ProgramFilesDir() {
  return native::ProgramFilesDir(programFilesDirElsewhere_);
}

std::string OsSystem::ExecutablePath() {
  if (QCoreApplication::instance() != nullptr) {
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString();
  }
  return native::ExecutablePath();
}

LocalDateTime OsSystem::Now() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

bool OsSystem::FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(Utf8Path(path), error);
}

void OsSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  os::RenameNoReplace(from, to);
}

void OsSystem::WriteScript(const std::string& path, const std::string& text) {
  WriteFileBytes(path, native::ToScriptCodePage(text));
}

void OsSystem::LaunchScript(const std::string& path, const Environment& environment) {
  native::LaunchScript(ExecutablePath(), path, environment);
}

}  // namespace platform::os
