// SPDX-License-Identifier: MIT
// utilbd-backup: a verified backup of one database, made by hand or by the system's scheduler.
#include <QCoreApplication>
#include <memory>
#include <ostream>

#include "app/program_connection.h"
#include "platform/os/console_text.h"
#include "platform/os/os_system.h"
#include "platform/os/program_arguments.h"
#include "platform/settings/server_settings.h"
#include "platform/settings/stored_settings.h"
#include "platform/unattended/command_runner.h"
#include "platform/unattended/log_output.h"
#include "platform/unattended/os_backup_folder.h"
#include "platform/unattended/run_log_file.h"
#include "platform/unattended/system_clock.h"
#include "platform/unattended/system_scheduler.h"
#include "unattended/backup_command.h"

namespace {

// Turns a command line into one run of the backup command and its exit code. Usage errors and help
// or version requests are answered in main before any adapter is built. Otherwise Run creates the
// adapters as locals, so they live until the command returns, and chooses between console and log
// for the output. Exceptions that leave Run end up on the console's error output, with the failure
// code.
int Run(const unattended::BackupCommandLine& line) {
  namespace adapters = platform::unattended;
  // No program-files folder and no client: a backup runs no script.
  platform::os::OsSystem system{""};
  platform::settings::StoredSettings settings;
  adapters::OsBackupFolder folder;
  adapters::SystemClock clock;
  adapters::RunLogFile log(adapters::RunLogPath());
  adapters::ProcessRunner runner;
  const auto connection = app::ProgramConnection(platform::settings::ReadServerSettings());
  std::unique_ptr<platform::Scheduler> scheduler;
  // Built at the first request and then reused, since building it can itself throw and a run that
  // never asks for it is spared that. The runner is declared earlier, so it is destroyed after the
  // scheduler that refers to it.
  const unattended::SchedulerSource schedulerSource = [&]() -> platform::Scheduler& {
    if (!scheduler) scheduler = adapters::SystemScheduler(runner);
    return *scheduler;
  };
  const unattended::BackupPorts ports{*connection, system, settings, folder, clock, log};
  if (!line.outputToLog) {
    return unattended::RunBackupCommand(line, ports, schedulerSource, platform::os::ConsoleOut(),
                                        platform::os::ConsoleErr());
  }
  // Declared after the log, so its destructor can still write a last line that had no line break.
  adapters::LogOutput output(log);
  return unattended::RunBackupCommand(line, ports, schedulerSource, output, output);
}

}  // namespace

int main(int argc, char* argv[]) {
  unattended::BackupCommandLine line;
  try {
    line = unattended::ParseBackupCommandLine(platform::os::ProgramArguments(argc, argv));
  } catch (const unattended::UsageError& error) {
    platform::os::ConsoleErr() << unattended::UsageErrorText(error);
    return unattended::kBackupUsage;
  }
  // Has a text only when help or version was asked for; that alone counts as done.
  if (const auto text = unattended::HelpOrVersionText(line)) {
    platform::os::ConsoleOut() << *text;
    return unattended::kBackupDone;
  }
  // Qt's ODBC plug-in and its processes want an application object.
  QCoreApplication application(argc, argv);
  try {
    return Run(line);
  } catch (const std::exception& error) {
    platform::os::ConsoleErr() << "utilbd-backup: " << error.what() << '\n';
    return unattended::kBackupFailed;
  }
}
