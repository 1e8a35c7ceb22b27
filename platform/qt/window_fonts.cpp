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

QString WindowFontFamily() {
  const QString preferred = QStringLiteral("MS Sans Serif");
  if (QFontDatabase::hasFamily(preferred)) {
    return preferred;
  }
  return QStringLiteral("Liberation Sans");
}

QFont WindowFont(bool bold) {
  return FontOfPixelSize(11, bold);
}

QFont PasswordFont() {
  return FontOfPixelSize(13, true);
}

}  // namespace platform::qt
