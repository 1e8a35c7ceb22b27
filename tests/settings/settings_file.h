// SPDX-License-Identifier: MIT
#pragma once

#include <QtCore/QFile>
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

// What the configuration command has written for a configuration folder (XDG_CONFIG_HOME): its
// settings file, or on Windows the registry, which every folder shares.
inline std::string SettingsText([[maybe_unused]] const QString& configHome) {
#ifdef _WIN32
  return RegistryText();
#else
  QFile file(configHome + QStringLiteral("/utilbd/utilbd.conf"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
#endif
}

}  // namespace platform::settings::testing_support
