// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace platform::qt {

// The application's title, the caption of its message boxes. It is kept apart from Qt's
// application display name, which Qt would append to the caption of every window on X11 and
// Windows.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

}  // namespace platform::qt
