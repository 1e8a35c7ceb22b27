// SPDX-License-Identifier: MIT
// Where the Qt 6 of Linux and the Qt 5.15 of the Windows build differ in what the code uses of Qt
// Gui: Qt 6's behaviour and names, given to Qt 5. Qt Core's differences: qt_compat.h.
#pragma once

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

namespace platform::qt::compat {

// Qt 6 scales every window by the screen's DPI, by the exact factor; Qt 5 does only when told so
// before the application object exists. Called before it, in every program that shows windows.
inline void ScaleWindowsByScreenDpi() {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#endif
}

// Qt 5's font database answers through an object; Qt 6's through static functions.
inline bool IsSmoothlyScalable(const QString& family) {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
  return QFontDatabase().isSmoothlyScalable(family);
#else
  return QFontDatabase::isSmoothlyScalable(family);
#endif
}

inline bool HasFamily(const QString& family) {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
  return QFontDatabase().hasFamily(family);
#else
  return QFontDatabase::hasFamily(family);
#endif
}

}  // namespace platform::qt::compat
