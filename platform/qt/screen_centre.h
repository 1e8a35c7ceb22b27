// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace platform::qt {

// Moves a top-level widget, its frame included, to the centre of its screen's available area.
// Where the frame is not known before the first show (X11 learns it once the window manager has
// framed the window), the widget is centred again, once, as soon as its frame is known.
void CentreOnScreen(QWidget& widget);

}  // namespace platform::qt
