// SPDX-License-Identifier: MIT
#include "platform/qt/key_preview_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

namespace platform::qt {

platform::Key KeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return platform::Key::kEnter;
    case Qt::Key_Escape:
      return platform::Key::kEscape;
    default:
      return platform::Key::kOther;
  }
}

KeyPreviewFilter::KeyPreviewFilter(QWidget& window, Handler handler)
    : QObject(&window), window_(window), handler_(std::move(handler)) {
  window_.installEventFilter(this);
  const auto children = window_.findChildren<QWidget*>();
  for (QWidget* child : children) {
    if (!child->isWindow()) {
      child->installEventFilter(this);
    }
  }
}

bool KeyPreviewFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && IsFirstReceiver(watched)) {
    handler_(type, KeyOf(static_cast<QKeyEvent*>(event)->key()));
  }
  return false;
}

// A key that a control ignores travels on to its parents; only the control it was sent to, the
// focus widget, reports it. The window itself reports keys only while no control has the focus.
bool KeyPreviewFilter::IsFirstReceiver(const QObject* watched) const {
  const QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr && window_.isAncestorOf(focus)) {
    return watched == focus;
  }
  return watched == &window_;
}

}  // namespace platform::qt
