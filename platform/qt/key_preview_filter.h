// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

#include "platform/ui.h"

class QWidget;

namespace platform::qt {

// Maps a Qt key code to the keys the window's rules know.
platform::Key KeyOf(int qtKey);

// Lets the window see every key press and release of its controls before they do. It watches
// the window and its controls and reports an event once, at the widget it was sent to; it never
// consumes a key.
class KeyPreviewFilter final : public QObject {
 public:
  // `type` is QEvent::KeyPress or QEvent::KeyRelease.
  using Handler = std::function<void(QEvent::Type type, platform::Key key)>;

  // Installs itself on the window and on every control it holds now; the window owns it.
  KeyPreviewFilter(QWidget& window, Handler handler);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsFirstReceiver(const QObject* watched) const;

  QWidget& window_;
  Handler handler_;
};

}  // namespace platform::qt
