// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/unattended.h"
#include "platform/unattended/command_runner.h"

namespace platform::unattended {

// The task's name: the database's, cut and hashed when over 64 bytes.
std::string TaskName(const std::string& name);

// "\utilbd-backup\NAME": the jobs of this program in a folder of their own.
std::string JobPath(const std::string& name);

// One argument as the C runtime's command-line parser reads it back: double-quoted, with the
// backslashes before a '"' or the end doubled. A "%", which the Windows scheduler expands as a
// variable, is refused.
std::string WindowsQuoted(const std::string& argument);

// The job definition given to schtasks /Create /XML: a daily calendar trigger for the current
// user while logged on, run late when the time was missed, one instance at a time.
std::string JobDefinition(const platform::DailyJob& job);

// What a task definition holds of a daily job: its time ("HH:MM", empty without a daily
// calendar trigger), the program and its arguments.
struct KeptJob {
  bool readable = false;
  std::string time;
  std::string command;
  std::string arguments;
};
KeptJob ReadKeptJob(const std::string& definition);

// The definition as schtasks reads it: UTF-16 LE with its byte order mark.
std::string Utf16Document(const std::string& utf8);

// The Windows Job Scheduler through schtasks.exe.
class WindowsScheduler final : public platform::Scheduler {
 public:
  // `schtasks`: the program's full path; `outputCodePage`: what its output is written in;
  // `definitionFolder`: the user's own folder, where the definition is written for schtasks to
  // read.
  WindowsScheduler(std::string schtasks, int outputCodePage, std::string definitionFolder,
                   CommandRunner& runner);

  std::string Register(const platform::DailyJob& job) override;
  bool Remove(const std::string& name) override;
  std::vector<platform::ScheduledEntry> List() override;

 private:
  // Reads the task back; one that differs from the job is removed and raises SystemError.
  void CheckKept(const platform::DailyJob& job);
  CommandResult Schtasks(const std::vector<std::string>& arguments);

  std::string schtasks_;
  int outputCodePage_;
  std::string definitionFolder_;
  CommandRunner& runner_;
};

}  // namespace platform::unattended
