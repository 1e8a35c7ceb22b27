// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/unattended.h"
#include "platform/unattended/command_runner.h"

namespace platform::unattended {

// One argument for the shell cron runs lines with: single-quoted, "'" as '\''. A "%", which cron
// itself turns into a line break, is refused.
std::string CronQuoted(const std::string& argument);

// "MM HH * * * 'command' ... # utilbd-backup NAME".
std::string CronLine(const platform::DailyJob& job);

// The table without the job's line; every other line as it was.
std::string WithoutJob(const std::string& table, const std::string& name);

// Lines in the user's crontab, read with "crontab -l" and written with "crontab -".
class CronScheduler final : public platform::Scheduler {
 public:
  explicit CronScheduler(CommandRunner& runner) : runner_(runner) {}

  std::string Register(const platform::DailyJob& job) override;
  bool Remove(const std::string& name) override;
  std::vector<platform::ScheduledEntry> List() override;

 private:
  std::string Table();
  void Write(const std::string& table);

  CommandRunner& runner_;
};

}  // namespace platform::unattended
