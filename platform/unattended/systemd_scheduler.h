// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/unattended.h"
#include "platform/unattended/command_runner.h"

namespace platform::unattended {

// "utilbd-backup-" and the name, every byte but ASCII letters, digits and "_" as "\xHH", as
// systemd-escape writes them: nothing in the name can make a template or another unit. An
// escaped name over 64 characters is cut and given a hash of itself.
std::string UnitBaseName(const std::string& name);

// One argument of ExecStart=: double-quoted, "\" and '"' escaped, "%" and "$" doubled so that
// neither a specifier nor a variable is expanded.
std::string SystemdQuoted(const std::string& argument);

std::string ServiceUnit(const platform::DailyJob& job);
std::string TimerUnit(const platform::DailyJob& job);

// A systemd user timer and its service in the user's unit folder ($XDG_CONFIG_HOME/systemd/user),
// enabled with systemctl --user.
class SystemdScheduler final : public platform::Scheduler {
 public:
  SystemdScheduler(std::string unitFolder, CommandRunner& runner);

  std::string Register(const platform::DailyJob& job) override;
  bool Remove(const std::string& name) override;
  std::vector<platform::ScheduledEntry> List() override;

 private:
  void CheckKept(const platform::DailyJob& job);
  // systemctl --user with the arguments; its output. Raises SystemError when it fails.
  std::string Systemctl(const std::vector<std::string>& arguments);
  std::string PathOf(const std::string& name, const char* suffix) const;

  std::string unitFolder_;
  CommandRunner& runner_;
};

// $XDG_CONFIG_HOME/systemd/user, else ~/.config/systemd/user.
std::string UserUnitFolder();

}  // namespace platform::unattended
