// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

class QWidget;

namespace platform::qt {

// The program's icon at each size it is drawn in (title bar, task bar, switcher).
QIcon ProgramIcon();

// Gives `window` the program's icon once its first paint is done. Qt decodes every size of an
// icon as it is made, which takes longer than building the whole window; until then the system
// draws its own icon for the program (on Windows the executable's, which is the same).
void SetProgramIconOncePainted(QWidget& window);

}  // namespace platform::qt
