// SPDX-License-Identifier: MIT
// The stop points of the test build of the client (utilbd-osql-stoppable). Given to the linker
// as an object of its own, this definition wins over the shipped no-op in the storage library.
#include "platform/local/storage/stop_point.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace platform::local {

namespace {

// Ends this process at once, as a kill would.
[[noreturn]] void KillThisProcess() {
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), 137);
  ExitProcess(137);
#else
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);
#endif
}

// Stops this process until something continues it.
void FreezeThisProcess() {
#ifdef _WIN32
  SuspendThread(GetCurrentThread());
#else
  ::raise(SIGSTOP);
#endif
}

}  // namespace

void StopPoint(const char* step) {
  const char* kill = std::getenv("UTILBD_STOP_AT");
  if (kill != nullptr && std::strcmp(kill, step) == 0) KillThisProcess();
  const char* freeze = std::getenv("UTILBD_FREEZE_AT");
  if (freeze != nullptr && std::strcmp(freeze, step) == 0) FreezeThisProcess();
}

}  // namespace platform::local
