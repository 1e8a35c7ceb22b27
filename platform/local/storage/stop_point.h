// SPDX-License-Identifier: MIT
#pragma once

namespace platform::local {

// Named steps of the operations that change files. When $UTILBD_STOP_AT names the step, the
// process is killed there, so that tests can check what a crash at that moment leaves; when
// $UTILBD_FREEZE_AT names it, the process stops there until it is continued (POSIX only), so
// that tests can see what other clients can do meanwhile.
void StopPoint(const char* step);

}  // namespace platform::local
