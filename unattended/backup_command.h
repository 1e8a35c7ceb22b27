// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/unattended.h"
#include "unattended/unattended_backup.h"

namespace unattended {

inline constexpr int kBackupDone = 0;
inline constexpr int kBackupFailed = 1;
inline constexpr int kBackupUsage = 2;

enum class BackupAction { kRun, kSchedule, kUnschedule, kList, kHelp, kVersion };

// What the command line of utilbd-backup asks for.
struct BackupCommandLine {
  BackupAction action = BackupAction::kRun;
  BackupRequest request;  // the name alone for kUnschedule
  int hour = 0;           // of kSchedule
  int minute = 0;
  // The console's text goes to the log instead, as the scheduler's jobs have it.
  bool outputToLog = false;
};

// A wrong command line; what() names what is wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the program's name. Raises UsageError.
BackupCommandLine ParseBackupCommandLine(const std::vector<std::string>& arguments);

// The message and the usage, for a command line that ParseBackupCommandLine refused.
std::string UsageErrorText(const UsageError& error);

// What --help or --version prints; nullopt for the other actions, which need the ports.
std::optional<std::string> HelpOrVersionText(const BackupCommandLine& line);

// The system's scheduler, asked for only by the actions that schedule: a backup run needs none.
using SchedulerSource = std::function<platform::Scheduler&()>;

// Runs what the command line asks for; returns kBackupDone or kBackupFailed.
int RunBackupCommand(const BackupCommandLine& line, const BackupPorts& ports,
                     const SchedulerSource& scheduler, std::ostream& out, std::ostream& err);

}  // namespace unattended
