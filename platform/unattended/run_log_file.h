// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/unattended.h"

namespace platform::unattended {

// utilbd-backup.log in the user's data folder ($XDG_DATA_HOME/utilbd, %LOCALAPPDATA%\utilbd).
std::string RunLogPath();

// A log file that lines are appended to, each in one write with the platform's line break. It
// is opened without following a link (a link, a folder or a device there is refused) and created
// for this user alone (0600). On Windows it is UTF-16 LE behind its byte order mark, which both
// Notepad and the command interpreter's TYPE read; elsewhere UTF-8.
class RunLogFile final : public platform::RunLog {
 public:
  explicit RunLogFile(std::string path);

  void Append(const std::string& line) override;
  std::vector<std::string> Lines() override;
  std::string Path() override { return path_; }

 private:
  std::string path_;
};

// What the platform keeps of the log: the line appended (UTF-8 in, the file's own encoding out),
// and the whole text back in UTF-8, empty when there is no log.
void AppendLogLine(const std::string& path, const std::string& line);
std::string LogText(const std::string& path);

}  // namespace platform::unattended
