// SPDX-License-Identifier: MIT
#include "platform/qt/window_icon.h"

#include <QString>

namespace platform::qt {

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/utilbd-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace platform::qt
