// SPDX-License-Identifier: MIT
// Where the Qt 6 of Linux and the Qt 5.15 of the Windows build (which Windows 7 SP1 and 8.1 run)
// differ in what the code uses of Qt Core: Qt 6's names, given to Qt 5. Qt Gui's differences:
// qt_gui_compat.h.
#pragma once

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

inline QString TranslationsFolder() {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
  return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#else
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

}  // namespace platform::qt::compat
