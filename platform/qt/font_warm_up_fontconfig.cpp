// SPDX-License-Identifier: MIT
#include <fontconfig/fontconfig.h>

#include "platform/qt/font_warm_up.h"

namespace platform::qt {

// FcInit makes the loaded configuration the process's current one, which Qt then takes as it is.
FontWarmUp::FontWarmUp() : thread_([] { FcInit(); }) {}

FontWarmUp::~FontWarmUp() {
  Wait();
}

void FontWarmUp::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform::qt
