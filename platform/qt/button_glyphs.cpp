// SPDX-License-Identifier: MIT
#include "platform/qt/button_glyphs.h"

#include <QApplication>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace platform::qt {

namespace {

constexpr int kGlyphSize = 16;

// Built in as XPM arrays: reading them needs no image-format plug-in, which would cost the
// start-up a search of the plug-in folders.
#include "platform/qt/glyphs/base-vazia.xpm"
#include "platform/qt/glyphs/gerar.xpm"
#include "platform/qt/glyphs/importa.xpm"

const char* const* XpmOf(Glyph glyph) {
  switch (glyph) {
    case Glyph::kGerar:
      return gerar;
    case Glyph::kImporta:
      return importa;
    case Glyph::kBaseVazia:
      return base_vazia;
  }
  return nullptr;
}

QPixmap StyleDisabledLook(const QPixmap& normal) {
  QStyleOption option;
  option.palette = QApplication::palette();
  return QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option);
}

}  // namespace

QIcon GlyphIcon(Glyph glyph) {
  const QPixmap strip(XpmOf(glyph));
  const QPixmap normal = strip.copy(0, 0, kGlyphSize, kGlyphSize);
  const QPixmap disabled = strip.width() >= 2 * kGlyphSize
                               ? strip.copy(kGlyphSize, 0, kGlyphSize, kGlyphSize)
                               : StyleDisabledLook(normal);
  QIcon icon;
  icon.addPixmap(normal, QIcon::Normal);
  icon.addPixmap(disabled, QIcon::Disabled);
  return icon;
}

}  // namespace platform::qt
