// SPDX-License-Identifier: MIT
#include "platform/qt/window_fonts.h"

#include "platform/qt/qt_gui_compat.h"

namespace platform::qt {

namespace {

QFont FontOfPixelSize(int pixelSize, bool bold) {
  QFont font(WindowFontFamily());
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  // Windows' (and Wine's) monochrome rendering, its default without font smoothing, drops
  // letters of some faces at this size: Liberation Sans loses its capital I at 11 pixels.
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// The scalable test first: it answers from the loaded font list, while hasFamily runs the name
// through the system's font substitution, which costs fontconfig as much as loading the list.
bool DrawnWhole(const QString& family) {
  return compat::IsSmoothlyScalable(family) && compat::HasFamily(family);
}

}  // namespace

// Asked once: each question of the font database goes through the system's font substitution.
QString WindowFontFamily() {
  static const QString family = [] {
    // Windows keeps "MS Sans Serif" as a bitmap font, which Qt draws with letters missing and
    // without bold; Windows' own TrueType successor stands in for it there.
    for (const QString& candidate :
         {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")}) {
      if (DrawnWhole(candidate)) {
        return candidate;
      }
    }
    return QStringLiteral("Liberation Sans");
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
