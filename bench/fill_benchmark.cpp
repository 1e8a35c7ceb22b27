// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/fill_timing.h"
#include "platform/qt/database_name_order.h"

namespace {

// Measures how long the database box takes to fill and its names to sort, at several list sizes.
// Names are made before the loop, and in each iteration the timing helper returns its own
// duration, which SetManualTime hands to the library. Registrations therefore need UseManualTime,
// or the library would report its own clock with the helpers' set-up included.
void SetManualTime(benchmark::State& state, std::chrono::nanoseconds elapsed) {
  state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
}

void BM_FillDatabaseBox(benchmark::State& state) {
  const auto names = bench::RandomNames(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    SetManualTime(state, bench::TimeFill(names));
  }
  // Gives a rate in names: 5 iterations over 1,000 names count as 5,000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortNames(benchmark::State& state) {
  const QStringList names =
      bench::ToQStringList(bench::RandomNames(static_cast<std::size_t>(state.range(0))));
  // TimeSort takes the list by const reference, so each iteration starts from the same unsorted
  // names.
  for (auto _ : state) {
    SetManualTime(state, bench::TimeSort(names));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Names a server already listed in the box's order: only the check that they are.
void BM_SortOrderedNames(benchmark::State& state) {
  QStringList names =
      bench::ToQStringList(bench::RandomNames(static_cast<std::size_t>(state.range(0))));
  // Sorted once outside the loop, so this cost stays out of the measurement.
  platform::qt::SortDatabaseNames(names);
  for (auto _ : state) {
    SetManualTime(state, bench::TimeSort(names));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FillDatabaseBox)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNames)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SortOrderedNames)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which loads its platform plugin while it is constructed.
  bench::UseOffscreenPlatformByDefault();
  QApplication application(argc, argv);
  // Qt has already taken its own options from argv; what the library does not recognise either
  // ends the run with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
