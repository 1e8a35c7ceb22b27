// SPDX-License-Identifier: MIT
#include "platform/qt/window_icon.h"

#include <QEvent>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace platform::qt {

namespace {

// Watches its window for the first paint and sets the icon on the next turn of the event loop,
// after that paint has reached the screen.
class IconOncePainted final : public QObject {
 public:
  explicit IconOncePainted(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Paint) {
      window_.removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        window_.setWindowIcon(ProgramIcon());
        deleteLater();
      });
    }
    return false;
  }

 private:
  QWidget& window_;
};

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/utilbd-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

void SetProgramIconOncePainted(QWidget& window) {
  new IconOncePainted(window);
}

}  // namespace platform::qt
