// SPDX-License-Identifier: MIT
#include "platform/local/engine/progress_report.h"

#include <cstdio>

#include "platform/local/engine/server_facts.h"

namespace platform::local {

ProgressReport::ProgressReport(ServerReply& reply, StatsStep step, std::uint64_t total,
                               std::string words)
    : reply_(reply), step_(step.value_or(0)), total_(total), words_(std::move(words)) {}

void ProgressReport::Add(std::uint64_t bytes) {
  reply_.StopIfCancelled();
  if (step_ <= 0) return;
  done_ += bytes;
  const long double share = total_ == 0 ? 1.0L : static_cast<long double>(done_) / total_;
  const int percent = static_cast<int>(std::min(100.0L, share * 100.0L));
  while (reported_ + step_ <= percent) Report(reported_ + step_);
}

void ProgressReport::Finish() {
  if (step_ > 0 && reported_ < 100) Report(100);
}

void ProgressReport::Report(int percent) {
  reported_ = percent;
  // The server numbers its progress messages 3211, whatever their words.
  reply_.Inform(ServerMessage(3211, 0, 1, std::to_string(percent) + " percent " + words_));
}

std::string PagesAndRate(std::int64_t pages, std::chrono::steady_clock::duration elapsed) {
  const auto milliseconds = std::max<std::int64_t>(
      1, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  const double seconds = static_cast<double>(milliseconds) / 1000.0;
  const double megabytes = static_cast<double>(pages) * 8192.0 / (1024.0 * 1024.0);
  char text[96];
  std::snprintf(text, sizeof text, " pages in %.3f seconds (%.3f MB/sec)", seconds,
                megabytes / seconds);
  return std::to_string(pages) + text;
}

std::string BackupProgressWords(const std::filesystem::path& instance) {
  return PlaysSqlServer2000(instance) ? "backed up." : "processed.";
}

std::string RestoreProgressWords(const std::filesystem::path& instance) {
  return PlaysSqlServer2000(instance) ? "restored." : "processed.";
}

}  // namespace platform::local
