// SPDX-License-Identifier: MIT
#include "platform/qt/typed_character_filter.h"

#include <QKeyEvent>
#include <QWidget>
#include <utility>

namespace platform::qt {

// Changes typed characters by swallowing the box's key press and delivering a copy that carries
// the new text. Each press with text goes through Replaced, and the original continues untouched
// when nothing changed.
TypedCharacterFilter::TypedCharacterFilter(QWidget& box, Replace replace)
    : QObject(&box), replace_(std::move(replace)) {
  box.installEventFilter(this);
}

bool TypedCharacterFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) {
    return false;
  }
  auto* typed = static_cast<QKeyEvent*>(event);
  if (typed->text().isEmpty()) {
    return false;
  }
  const QString replaced = Replaced(typed->text());
  if (replaced == typed->text()) {
    return false;
  }
  // Every character was dropped, so the key press ends here.
  if (replaced.isEmpty()) {
    return true;
  }
  QKeyEvent substitute(typed->type(), typed->key(), typed->modifiers(), typed->nativeScanCode(),
                       typed->nativeVirtualKey(), typed->nativeModifiers(), replaced,
                       typed->isAutoRepeat(), static_cast<quint16>(typed->count()));
  // Straight to the box, past every filter, so the key is not previewed or replaced twice.
  static_cast<QObject*>(watched)->event(&substitute);
  // Qt offers an ignored key press to the parent widget, so the original must carry the box's
  // answer.
  typed->setAccepted(substitute.isAccepted());
  return true;
}

QString TypedCharacterFilter::Replaced(const QString& typed) const {
  QString replaced;
  // Walks UTF-32, so a character stored as a surrogate pair reaches replace_ whole.
  for (const char32_t character : typed.toUcs4()) {
    const char32_t replacement = replace_(character);
    if (replacement != U'\0') {
      replaced.append(QString::fromUcs4(&replacement, 1));
    }
  }
  return replaced;
}

}  // namespace platform::qt
