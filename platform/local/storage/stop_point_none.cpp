// SPDX-License-Identifier: MIT
// The shipped executables' stop points: none. Alone in its file, so that the linker takes it only
// where nothing else defines StopPoint; the test build of the client brings the real one.
#include "platform/local/storage/stop_point.h"

namespace platform::local {

void StopPoint(const char*) {}

}  // namespace platform::local
