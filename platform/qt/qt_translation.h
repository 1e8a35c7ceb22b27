// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTranslator>

#include "platform/qt/qt_compat.h"

namespace platform::qt {

// Qt's own dialogs and buttons in Brazilian Portuguese, as the rest of the window: loads Qt's
// translation from `folder` into `translator`, which must outlive its use, and installs it.
// False when the folder holds none; Qt's texts then stay in English.
bool InstallQtTranslation(QTranslator& translator,
                          const QString& folder = compat::TranslationsFolder());

}  // namespace platform::qt
