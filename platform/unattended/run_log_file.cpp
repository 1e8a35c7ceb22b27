// SPDX-License-Identifier: MIT
#include "platform/unattended/run_log_file.h"

#include <sstream>
#include <utility>

#include "common/path.h"
#include "platform/os/script_folder.h"

namespace platform::unattended {

std::string RunLogPath() {
  return platform::os::UserScriptFolder() + common::kPathSeparator + "utilbd-backup.log";
}

RunLogFile::RunLogFile(std::string path) : path_(std::move(path)) {}

void RunLogFile::Append(const std::string& line) {
  AppendLogLine(path_, line);
}

std::vector<std::string> RunLogFile::Lines() {
  std::vector<std::string> lines;
  std::istringstream text(LogText(path_));
  for (std::string line; std::getline(text, line);) {
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace platform::unattended
