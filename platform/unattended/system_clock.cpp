// SPDX-License-Identifier: MIT
#include "platform/unattended/system_clock.h"

#include <QDateTime>
#include <chrono>

namespace platform::unattended {

platform::LocalDateTime SystemClock::Now() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

std::int64_t SystemClock::Milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace platform::unattended
