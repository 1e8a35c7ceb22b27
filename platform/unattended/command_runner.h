// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace platform::unattended {

struct CommandResult {
  int exitCode = -1;  // -1: the program could not be started or did not end normally
  std::string out;    // standard output and standard error
};

// Runs the scheduler's own programs (systemctl, crontab, schtasks) and waits for them.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;

  virtual CommandResult Run(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& input = {}) = 0;
};

// Through QProcess: the arguments reach the program as they are, with no shell between.
class ProcessRunner final : public CommandRunner {
 public:
  CommandResult Run(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& input) override;
};

}  // namespace platform::unattended
