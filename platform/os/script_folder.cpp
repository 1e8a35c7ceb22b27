// SPDX-License-Identifier: MIT
#include "platform/os/script_folder.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "platform/os/utf8_path.h"
#include "platform/system.h"

namespace platform::os {

// Finds out where scripts can be put: one function tries a given folder by opening a temporary
// file, which is removed when the probe goes out of scope, and the other prepares the user's own
// folder.
bool CanCreateFilesIn(const std::string& folder) {
  // Qt replaces the XXXXXX to make a name not yet taken.
  QTemporaryFile probe(
      QDir(QString::fromStdString(folder)).filePath(QStringLiteral(u".utilbd-XXXXXX")));
  return probe.open();
}

std::string UserScriptFolder() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) {
    throw SystemError("Não foi possível saber a pasta de dados do usuário.");
  }
  const std::string folder =
      QDir::toNativeSeparators(data + QStringLiteral(u"/utilbd")).toStdString();
  std::error_code error;
  std::filesystem::create_directories(Utf8Path(folder), error);
  // A folder that already exists sets no error.
  if (error) {
    throw SystemError("Não foi possível criar a pasta \"" + folder + "\": " + error.message());
  }
  return folder;
}

}  // namespace platform::os
