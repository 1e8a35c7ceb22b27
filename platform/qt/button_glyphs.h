// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace platform::qt {

enum class Glyph { kGerar, kImporta, kBaseVazia };

// The 16 x 16 image of a button with its disabled look. A 32 x 16 glyph holds both images
// side by side; a 16 x 16 one gets the style's disabled look.
QIcon GlyphIcon(Glyph glyph);

}  // namespace platform::qt
