// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QWidget;

namespace platform::qt {

// Shift+F10 asks the focused control of a window for its context menu, as the Menu key does:
// on X11 and Windows alike it is the keyboard's way to a context menu.
class ContextMenuKeyFilter final : public QObject {
 public:
  // Installs itself on the window, which owns it; the keys its controls leave unused reach it.
  explicit ContextMenuKeyFilter(QWidget& window);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
};

}  // namespace platform::qt
