// SPDX-License-Identifier: MIT
#pragma once

#include "platform/unattended/command_runner.h"
#include "platform/unattended/cron_scheduler.h"
#include "platform/unattended/systemd_scheduler.h"

namespace platform::unattended {

// A systemd user timer where the user's systemd answers, else a crontab line. Removal and the
// list look in both, so a job made without a session is still found from one.
class LinuxScheduler final : public platform::Scheduler {
 public:
  LinuxScheduler(std::string unitFolder, CommandRunner& runner);

  std::string Register(const platform::DailyJob& job) override;
  bool Remove(const std::string& name) override;
  std::vector<platform::ScheduledEntry> List() override;

 private:
  bool UserSystemdAnswers();
  bool HasCron();

  CommandRunner& runner_;
  SystemdScheduler systemd_;
  CronScheduler cron_;
};

}  // namespace platform::unattended
