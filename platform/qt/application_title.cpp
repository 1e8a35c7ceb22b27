// SPDX-License-Identifier: MIT
#include "platform/qt/application_title.h"

namespace platform::qt {

namespace {

// One title for the process, as the application object has.
QString& StoredTitle() {
  static QString title;
  return title;
}

}  // namespace

void SetApplicationTitle(const QString& title) {
  StoredTitle() = title;
}

QString ApplicationTitle() {
  return StoredTitle();
}

}  // namespace platform::qt
