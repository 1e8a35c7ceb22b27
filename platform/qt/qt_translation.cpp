// SPDX-License-Identifier: MIT
#include "platform/qt/qt_translation.h"

#include <QCoreApplication>
#include <QLocale>

namespace platform::qt {

// Loads Qt's Brazilian Portuguese texts, trying names such as qtbase_pt_BR and then qtbase_pt, and
// installs the translator only if loading succeeded.
bool InstallQtTranslation(QTranslator& translator, const QString& folder) {
  return translator.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                         QStringLiteral("_"), folder) &&
         QCoreApplication::installTranslator(&translator);
}

}  // namespace platform::qt
