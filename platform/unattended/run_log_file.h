// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/unattended.h"

namespace platform::unattended {

// utilbd-backup.log in the user's data folder ($XDG_DATA_HOME/utilbd, %LOCALAPPDATA%\utilbd).
std::string RunLogPath();

// A log file that lines are appended to, each with the platform's line break.
class RunLogFile final : public platform::RunLog {
 public:
  explicit RunLogFile(std::string path);

  void Append(const std::string& line) override;
  std::string Path() override { return path_; }

 private:
  std::string path_;
};

}  // namespace platform::unattended
