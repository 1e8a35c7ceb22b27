#pragma once

#include <QtCore/QSettings>
#include <QtCore/QString>

namespace platform::settings::testing_support {

// The program's plain settings file, as the tests inspect it.
inline QSettings ProgramSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("utilbd"),
                   QStringLiteral("utilbd"));
}

}  // namespace platform::settings::testing_support
