// SPDX-License-Identifier: MIT
#include "platform/qt/screen_centre.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>

namespace platform::qt {

namespace {

void MoveFrameToCentre(QWidget& widget) {
  const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  QRect frame = widget.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  widget.move(frame.topLeft());
}

bool FrameKnown(const QWidget& widget) {
  return widget.frameGeometry().size() != widget.geometry().size();
}

// Centres its window again on the first move or resize after which the frame is known, then
// goes away.
class CentreOnceFramed final : public QObject {
 public:
  explicit CentreOnceFramed(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool placement = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (watched == &window_ && placement && FrameKnown(window_)) {
      window_.removeEventFilter(this);
      MoveFrameToCentre(window_);
      deleteLater();
    }
    return false;
  }

 private:
  QWidget& window_;
};

}  // namespace

void CentreOnScreen(QWidget& widget) {
  MoveFrameToCentre(widget);
  if (!FrameKnown(widget)) {
    new CentreOnceFramed(widget);
  }
}

}  // namespace platform::qt
