// SPDX-License-Identifier: MIT
#pragma once

namespace platform::local {

// Named steps of the operations that change files. In the test build of the client
// (utilbd-osql-stoppable), when $UTILBD_STOP_AT names the step, the process is killed there, so
// that tests can check what a crash at that moment leaves; when $UTILBD_FREEZE_AT names it, the
// process stops there until it is continued (POSIX only), so that tests can see what other
// clients can do meanwhile. In the shipped executables it does nothing (stop_point_none.cpp).
void StopPoint(const char* step);

}  // namespace platform::local
