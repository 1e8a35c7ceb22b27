// SPDX-License-Identifier: MIT
#include "platform/local/storage/stop_point.h"

#include <cstdlib>
#include <cstring>

#include "platform/local/storage/file_handle.h"

namespace platform::local {

// Compares the step with two environment variables, read afresh at each call: an unset one matches
// nothing, and the kill is checked before the freeze.
void StopPoint(const char* step) {
  const char* kill = std::getenv("UTILBD_STOP_AT");
  if (kill != nullptr && std::strcmp(kill, step) == 0) KillThisProcess();
  const char* freeze = std::getenv("UTILBD_FREEZE_AT");
  if (freeze != nullptr && std::strcmp(freeze, step) == 0) FreezeThisProcess();
}

}  // namespace platform::local
