// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// Starts the command (searched on the PATH) with its output thrown away; raises when it cannot.
pid_t StartQuietly(const std::vector<std::string>& command);

// Waits for the child and raises unless it exited with status 0.
void WaitForSuccess(pid_t child, const std::string& name);

// Ends a child that is still running and reaps it.
void Stop(pid_t child);

// One run of the command from start to exit.
std::chrono::nanoseconds TimeRun(const std::vector<std::string>& command);

// A fresh folder under the system's temporary folder, removed again at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace bench
