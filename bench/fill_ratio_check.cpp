// SPDX-License-Identifier: MIT
// Fails when filling the database box with 100,000 names takes three times as long as sorting
// them (the median of paired, alternating runs), that is when the box does much more than one
// sort and one model fill.
#include <QApplication>
#include <chrono>
#include <cstdio>

#include "bench/fill_timing.h"
#include "bench/paired_runs.h"

namespace {

constexpr std::size_t kNames = 100'000;
// Odd, so that the median is one pair's ratio.
constexpr int kPairs = 7;
constexpr double kMaxRatio = 3.0;

double Seconds(std::chrono::nanoseconds time) {
  return std::chrono::duration<double>(time).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::SkipUnlessOptimised("fill ratio")) return bench::kSkipped;
  bench::UseOffscreenPlatformByDefault();
  QApplication application(argc, argv);
  const auto names = bench::RandomNames(kNames);
  const QStringList list = bench::ToQStringList(names);
  const bench::RatioSummary summary = bench::PairedRatios(
      kPairs, [&] { return Seconds(bench::TimeFill(names)); },
      [&] { return Seconds(bench::TimeSort(list)); });
  std::printf("fill(%zu) against sort(%zu): %s; limit %.1f\n", kNames, kNames,
              bench::Describe(summary, kPairs).c_str(), kMaxRatio);
  return summary.median < kMaxRatio ? 0 : 1;
}
