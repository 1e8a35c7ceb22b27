// SPDX-License-Identifier: MIT
#include "platform/unattended/linux_scheduler.h"

#include <utility>

namespace platform::unattended {

// Sends each daily job to the user's systemd when it answers and to crontab otherwise, probing
// both through the shared command runner on every call instead of remembering the answer. A job
// can therefore sit in either place, depending on what answered when it was made, so removal and
// listing go through both.
LinuxScheduler::LinuxScheduler(std::string unitFolder, CommandRunner& runner)
    : runner_(runner), systemd_(std::move(unitFolder), runner), cron_(runner) {}

std::string LinuxScheduler::Register(const platform::DailyJob& job) {
  if (UserSystemdAnswers()) {
    // The timer first: one that cannot be enabled leaves the earlier crontab line running.
    std::string where = systemd_.Register(job);
    if (HasCron()) cron_.Remove(job.name);
    return where;
  }
  if (!HasCron()) {
    throw platform::SystemError(
        "Não há onde agendar: o systemd do usuário não responde (sem sessão) e o programa crontab "
        "não pôde ser executado.");
  }
  return cron_.Register(job);
}

bool LinuxScheduler::Remove(const std::string& name) {
  const bool fromSystemd = systemd_.Remove(name);
  // Both removals run before the results are combined; a single || over the calls would leave the
  // crontab line behind whenever a timer was found.
  const bool fromCron = HasCron() && cron_.Remove(name);
  return fromSystemd || fromCron;
}

std::vector<platform::ScheduledEntry> LinuxScheduler::List() {
  std::vector<platform::ScheduledEntry> entries = systemd_.List();
  if (HasCron()) {
    for (platform::ScheduledEntry& entry : cron_.List()) entries.push_back(std::move(entry));
  }
  return entries;
}

bool LinuxScheduler::UserSystemdAnswers() {
  return runner_.Run("systemctl", {"--user", "show-environment"}).exitCode == 0;
}

bool LinuxScheduler::HasCron() {
  // "crontab -l" exits with a positive code when the user has no table yet, so only a negative
  // code counts as no cron.
  return runner_.Run("crontab", {"-l"}).exitCode >= 0;
}

}  // namespace platform::unattended
