// SPDX-License-Identifier: MIT
#include "bench/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

// Runs other programs for the benchmarks and times them. StartQuietly gives back a process id that
// the caller must pass to WaitForSuccess or Stop, or the ended child stays a zombie. TimeRun
// chains start and wait, and ScratchFolder holds the files such runs need. The environment
// declared here goes to the child, so a setenv made before the start reaches it.
extern char** environ;

namespace bench {

pid_t StartQuietly(const std::vector<std::string>& command) {
  std::vector<char*> arguments;
  for (const std::string& argument : command)
    arguments.push_back(const_cast<char*>(argument.c_str()));
  // The argument array must end in a null pointer; the others borrow from command, which outlives
  // the spawn call.
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int error =
      posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number instead of setting errno.
  if (error != 0) {
    throw std::runtime_error("cannot start " + command[0] + ": " + std::strerror(error));
  }
  return child;
}

void WaitForSuccess(pid_t child, const std::string& name) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    // A signal can interrupt the wait while the child still runs, so EINTR means waiting again.
    if (errno != EINTR) throw std::runtime_error("cannot wait for " + name);
  }
  // A child ended by a signal has no exit status, hence WIFEXITED is tested first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(name + " failed");
  }
}

void Stop(pid_t child) {
  kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

std::chrono::nanoseconds TimeRun(const std::vector<std::string>& command) {
  const auto start = std::chrono::steady_clock::now();
  WaitForSuccess(StartQuietly(command), command[0]);
  return std::chrono::steady_clock::now() - start;
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "utilbd-bench-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // The error_code keeps remove_all from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace bench
