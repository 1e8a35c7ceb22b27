// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/local/engine/sql_statement.h"
#include "platform/local/engine/statement_context.h"

namespace platform::local {

// The progress messages of STATS = step: "N percent <words>" each time another step of the
// total is done, up to 100; nothing without STATS.
class ProgressReport {
 public:
  ProgressReport(ServerReply& reply, StatsStep step, std::uint64_t total, std::string words);

  // Each chunk done; raises StatementCancelled when the client has cancelled.
  void Add(std::uint64_t bytes);
  // Reports 100 percent when the last step fell short of it.
  void Finish();

 private:
  void Report(int percent);

  ServerReply& reply_;
  int step_;
  std::uint64_t total_;
  std::string words_;
  std::uint64_t done_ = 0;
  int reported_ = 0;
};

// "N pages in S seconds (R MB/sec)": pages of 8 KB, and the time the work really took, in
// thousandths of a second (at least one, the least the server reports).
std::string PagesAndRate(std::int64_t pages, std::chrono::steady_clock::duration elapsed);

// What the instance's version says after the percentage for each kind of work.
std::string BackupProgressWords(const std::filesystem::path& instance);
std::string RestoreProgressWords(const std::filesystem::path& instance);

}  // namespace platform::local
