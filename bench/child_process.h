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

// The middle value, for showing alongside the fastest.
std::chrono::nanoseconds Median(std::vector<std::chrono::nanoseconds> times);
// What the work costs when nothing else holds the machine up: the ratios compare these.
std::chrono::nanoseconds Fastest(const std::vector<std::chrono::nanoseconds>& times);

double Milliseconds(std::chrono::nanoseconds time);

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
