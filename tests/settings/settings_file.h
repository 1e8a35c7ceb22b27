// SPDX-License-Identifier: MIT
#pragma once

#include <QtCore/QSettings>
#include <QtCore/QString>

#include <string>

namespace platform::settings::testing_support {

// The program's plain settings file, as the tests inspect it.
inline QSettings ProgramSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("utilbd"),
                   QStringLiteral("utilbd"));
}

#ifdef _WIN32
// There the settings live in the registry: every value under its last key, one a line, as the
// settings file holds them elsewhere.
inline std::string RegistryText() {
  QSettings settings = ProgramSettings();
  std::string text;
  for (const QString& key : settings.allKeys()) {
    text += key.section(QLatin1Char('/'), -1).toStdString() + "=" +
            settings.value(key).toString().toStdString() + "\n";
  }
  return text;
}
#endif

}  // namespace platform::settings::testing_support
