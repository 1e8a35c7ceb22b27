// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>

namespace platform::qt {

// "MS Sans Serif" where the system has it as a face Qt draws whole (a scalable one), else
// "Microsoft Sans Serif", its TrueType successor on Windows, else a family of close metrics, so
// that the captions laid out for it still fit.
QString WindowFontFamily();

// The window's 8 point font (11 pixels at 96 dpi), regular or bold.
QFont WindowFont(bool bold);

// The password box's bold 10 point font (13 pixels at 96 dpi).
QFont PasswordFont();

}  // namespace platform::qt
