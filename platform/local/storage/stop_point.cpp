#include "platform/local/storage/stop_point.h"

#include <cstdlib>
#include <cstring>

#include "platform/local/storage/file_handle.h"

namespace platform::local {

void StopPoint(const char* step) {
  const char* wanted = std::getenv("UTILBD_STOP_AT");
  if (wanted != nullptr && std::strcmp(wanted, step) == 0) KillThisProcess();
}

}  // namespace platform::local
