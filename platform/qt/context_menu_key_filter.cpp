// SPDX-License-Identifier: MIT
#include "platform/qt/context_menu_key_filter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace platform::qt {

namespace {

// Turns a Shift+F10 press that reaches the window into a context menu event: the filter recognises
// the chord, picks the control to ask, finds a position in it and sends the event there.
bool IsContextMenuChord(const QKeyEvent& key) {
  // With the keypad bit masked the match is exact, so Ctrl+Shift+F10 is left alone.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  return key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
}

// Where Qt puts a menu asked for by the Menu key: the text cursor, else the control's centre.
QPoint MenuPosition(const QWidget& control) {
  const QRect cursor = control.inputMethodQuery(Qt::ImCursorRectangle).toRect();
  return cursor.isValid() ? cursor.center() : control.rect().center();
}

}  // namespace

ContextMenuKeyFilter::ContextMenuKeyFilter(QWidget& window) : QObject(&window), window_(window) {
  window_.installEventFilter(this);
}

bool ContextMenuKeyFilter::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !IsContextMenuChord(*static_cast<QKeyEvent*>(event))) {
    return false;
  }
  QWidget* focus = QApplication::focusWidget();
  // Without a focused control inside this window, the window itself is asked.
  if (focus == nullptr || !window_.isAncestorOf(focus)) {
    focus = &window_;
  }
  const QPoint position = MenuPosition(*focus);
  // The request lives on the stack, so it must be sent, not posted.
  QContextMenuEvent request(QContextMenuEvent::Keyboard, position, focus->mapToGlobal(position),
                            Qt::ShiftModifier);
  QCoreApplication::sendEvent(focus, &request);
  return true;
}

}  // namespace platform::qt
