// SPDX-License-Identifier: MIT
#include "platform/qt/screen_centre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform::qt {

void CentreOnScreen(QWidget& widget) {
  const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  QRect frame = widget.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  widget.move(frame.topLeft());
}

}  // namespace platform::qt
