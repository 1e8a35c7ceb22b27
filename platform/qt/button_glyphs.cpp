#include "platform/qt/button_glyphs.h"

#include <QApplication>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace platform::qt {

namespace {

constexpr int kGlyphSize = 16;

QString ResourceOf(Glyph glyph) {
  switch (glyph) {
    case Glyph::kGerar:
      return QStringLiteral(":/glyphs/gerar.xpm");
    case Glyph::kImporta:
      return QStringLiteral(":/glyphs/importa.xpm");
    case Glyph::kBaseVazia:
      return QStringLiteral(":/glyphs/base-vazia.xpm");
  }
  return {};
}

QPixmap StyleDisabledLook(const QPixmap& normal) {
  QStyleOption option;
  option.palette = QApplication::palette();
  return QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option);
}

}  // namespace

QIcon GlyphIcon(Glyph glyph) {
  const QPixmap strip(ResourceOf(glyph));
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
