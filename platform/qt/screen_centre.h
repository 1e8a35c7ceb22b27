// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace platform::qt {

// Moves a top-level widget to the centre of its screen's available area.
void CentreOnScreen(QWidget& widget);

}  // namespace platform::qt
