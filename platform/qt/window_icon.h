// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace platform::qt {

// The program's icon at each size it is drawn in (title bar, task bar, switcher).
QIcon ProgramIcon();

}  // namespace platform::qt
