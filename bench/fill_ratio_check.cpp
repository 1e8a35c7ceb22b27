// SPDX-License-Identifier: MIT
// Fails when filling the database box with 100,000 names takes three times as long as sorting
// them, that is when the box does much more than one sort and one model fill.
#include <QApplication>
#include <algorithm>
#include <cstdio>

#include "bench/fill_timing.h"
#include "bench/paired_runs.h"

namespace {

constexpr std::size_t kNames = 100'000;
constexpr int kRuns = 3;
constexpr double kMaxRatio = 3.0;

template <typename Measure>
double BestMilliseconds(Measure measure) {
  std::chrono::nanoseconds best = std::chrono::nanoseconds::max();
  for (int run = 0; run < kRuns; ++run) {
    best = std::min(best, measure());
  }
  return std::chrono::duration<double, std::milli>(best).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::SkipUnlessOptimised("fill ratio")) return bench::kSkipped;
  bench::UseOffscreenPlatformByDefault();
  QApplication application(argc, argv);
  const auto names = bench::RandomNames(kNames);
  const QStringList list = bench::ToQStringList(names);
  const double fill = BestMilliseconds([&] { return bench::TimeFill(names); });
  const double sort = BestMilliseconds([&] { return bench::TimeSort(list); });
  const double ratio = fill / sort;
  std::printf("fill(%zu) %.1f ms, sort(%zu) %.1f ms, ratio %.2f (limit %.1f)\n", kNames, fill,
              kNames, sort, ratio, kMaxRatio);
  return ratio < kMaxRatio ? 0 : 1;
}
