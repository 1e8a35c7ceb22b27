// SPDX-License-Identifier: MIT
// The one place where the Qt 6 of Linux and the Qt 5.15 of the Windows build (which Windows 7 SP1
// and 8.1 run) differ in what the code uses: Qt 6's names, given to Qt 5.
#pragma once

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstddef>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Qt 6.4's u"..."_s: a QString of the UTF-16 literal.
namespace Qt {
inline namespace Literals {
inline namespace StringLiterals {
inline QString operator""_s(const char16_t* text, std::size_t size) {
  return QString(reinterpret_cast<const QChar*>(text), static_cast<int>(size));
}
}  // namespace StringLiterals
}  // namespace Literals
}  // namespace Qt
#endif

namespace platform::qt::compat {

// The size and index type of Qt's containers: int in Qt 5, qsizetype in Qt 6.
using ContainerSize = decltype(QList<int>().size());

// Qt 6 scales every window by the screen's DPI, by the exact factor; Qt 5 does only when told so
// before the application object exists. Called before it, in every program that shows windows.
inline void ScaleWindowsByScreenDpi() {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#endif
}

inline QString TranslationsFolder() {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
  return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#else
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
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
