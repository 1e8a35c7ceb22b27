// SPDX-License-Identifier: MIT
#include "platform/qt/alt_chord_filter.h"

#include <QKeyEvent>
#include <QWidget>

namespace platform::qt {

// Installed on the box itself, the filter sees each key press before the box does and returns true
// to swallow it.
AltChordFilter::AltChordFilter(QWidget& box) : QObject(&box) {
  box.installEventFilter(this);
}

bool AltChordFilter::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (event->type() != QEvent::KeyPress) {
    return false;
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers();
  // Keys without text, such as Alt+Down or Alt alone, still reach the box.
  return modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier) &&
         !key->text().isEmpty();
}

}  // namespace platform::qt
