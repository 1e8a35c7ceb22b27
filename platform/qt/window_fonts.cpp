// SPDX-License-Identifier: MIT
#include "platform/qt/window_fonts.h"

#include <QFontDatabase>

namespace platform::qt {

namespace {

QFont FontOfPixelSize(int pixelSize, bool bold) {
  QFont font(WindowFontFamily());
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

}  // namespace

// Asked once: each question of the font database goes through the system's font substitution.
QString WindowFontFamily() {
  static const QString family = [] {
    const QString preferred = QStringLiteral("MS Sans Serif");
    return QFontDatabase::hasFamily(preferred) ? preferred : QStringLiteral("Liberation Sans");
  }();
  return family;
}

QFont WindowFont(bool bold) {
  return FontOfPixelSize(11, bold);
}

QFont PasswordFont() {
  return FontOfPixelSize(13, true);
}

}  // namespace platform::qt
