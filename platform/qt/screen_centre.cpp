// SPDX-License-Identifier: MIT
#include "platform/qt/screen_centre.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QObject>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform::qt {

namespace {

#ifdef _WIN32
// The frame as the system draws it, in the widget's own pixels; asking makes the window, which
// knows its frame from then on.
std::optional<QMargins> SystemFrameMargins(QWidget& widget) {
  const auto window = reinterpret_cast<HWND>(widget.winId());
  RECT frame{};
  POINT origin{0, 0};
  RECT client{};
  if (!::GetWindowRect(window, &frame) || !::ClientToScreen(window, &origin) ||
      !::GetClientRect(window, &client)) {
    return std::nullopt;
  }
  const double ratio = widget.devicePixelRatioF();
  const auto logical = [ratio](long pixels) {
    return static_cast<int>(std::lround(static_cast<double>(pixels) / ratio));
  };
  return QMargins(logical(origin.x - frame.left), logical(origin.y - frame.top),
                  logical(frame.right - origin.x - client.right),
                  logical(frame.bottom - origin.y - client.bottom));
}
#endif

// The frame around the widget's client area. Qt's own estimate is off by a few pixels for a
// window without a sizing border under Wine, so on Windows the system is asked.
QMargins FrameMargins(QWidget& widget) {
#ifdef _WIN32
  if (const auto margins = SystemFrameMargins(widget)) {
    return *margins;
  }
#endif
  const QRect frame = widget.frameGeometry();
  const QRect client = widget.geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

void MoveFrameToCentre(QWidget& widget, const QMargins& margins) {
  const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  QRect frame = widget.geometry().marginsAdded(margins);
  frame.moveCenter(screen->availableGeometry().center());
#ifdef _WIN32
  // Qt would place the frame by its own estimate of it: the client area is placed instead.
  widget.setGeometry(frame.marginsRemoved(margins));
#else
  // The frame's corner, so that the window manager moves the client when it frames it, which
  // tells the widget its frame.
  widget.move(frame.topLeft());
#endif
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
    if (watched == &window_ && placement) {
      const QMargins margins = FrameMargins(window_);
      if (!margins.isNull()) {
        window_.removeEventFilter(this);
        MoveFrameToCentre(window_, margins);
        deleteLater();
      }
    }
    return false;
  }

 private:
  QWidget& window_;
};

}  // namespace

void CentreOnScreen(QWidget& widget) {
  const QMargins margins = FrameMargins(widget);
  MoveFrameToCentre(widget, margins);
  if (margins.isNull()) {
    new CentreOnceFramed(widget);
  }
}

}  // namespace platform::qt
