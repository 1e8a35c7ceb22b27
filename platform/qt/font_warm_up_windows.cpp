// SPDX-License-Identifier: MIT
#include "platform/qt/font_warm_up.h"

namespace platform::qt {

// Qt reads Windows' fonts through the system, which keeps them loaded for every program.
FontWarmUp::FontWarmUp() = default;

FontWarmUp::~FontWarmUp() = default;

void FontWarmUp::Wait() {}

}  // namespace platform::qt
