// SPDX-License-Identifier: MIT
#pragma once

#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace platform::qt {

// Qt's own dialogs and buttons in Brazilian Portuguese, as the rest of the window: loads Qt's
// translation from `folder` into `translator`, which must outlive its use, and installs it.
// False when the folder holds none; Qt's texts then stay in English.
bool InstallQtTranslation(QTranslator& translator, const QString& folder = QLibraryInfo::path(
                                                       QLibraryInfo::TranslationsPath));

}  // namespace platform::qt
