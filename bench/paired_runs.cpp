// SPDX-License-Identifier: MIT
#include "bench/paired_runs.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace bench {

// Compares the running time of two functions by ratio, so that the result depends less on the
// machine's speed. PairedRatios runs both once per pair, keeps the ratio and both times, and
// reduces them through Median; Describe turns the summary into a line of text. The optimisation
// checks are separate, and a caller consults them before it starts measuring.
double Median(std::vector<double> values) {
  if (values.empty()) throw std::invalid_argument("no values to take the median of");
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // For {4, 1, 3, 2} the sorted middle index is 2, giving (2 + 3) / 2 = 2.5; for three values
  // index 1 is the middle one.
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

RatioSummary PairedRatios(int pairs, const std::function<double()>& program,
                          const std::function<double()>& floor) {
  // With no pairs, the min_element and max_element results below would be end iterators and could
  // not be dereferenced.
  if (pairs < 1) throw std::invalid_argument("no pairs to run");
  std::vector<double> ratios;
  std::vector<double> programTimes;
  std::vector<double> floorTimes;
  for (int pair = 0; pair < pairs; ++pair) {
    double programTime = 0;
    double floorTime = 0;
    // Even pairs run the program first and odd pairs the floor, so neither side always profits
    // from what the other left in the caches.
    if (pair % 2 == 0) {
      programTime = program();
      floorTime = floor();
    } else {
      floorTime = floor();
      programTime = program();
    }
    ratios.push_back(programTime / floorTime);
    programTimes.push_back(programTime);
    floorTimes.push_back(floorTime);
  }
  // The medians are taken separately, so their quotient need not be the median ratio: times 2, 4,
  // 9 against 1, 4, 3 give ratios 2, 1, 3 with median 2, while the medians 4 and 3 give 1.33.
  return {*std::min_element(ratios.begin(), ratios.end()), Median(ratios),
          *std::max_element(ratios.begin(), ratios.end()), Median(programTimes),
          Median(floorTimes)};
}

std::string Describe(const RatioSummary& summary, int pairs) {
  char text[200];
  // snprintf cuts the text at 199 characters and always terminates it; the factor 1e3 turns
  // seconds into milliseconds, 0.0123 into 12.3.
  std::snprintf(text, sizeof text,
                "ratio min %.2f, median %.2f, max %.2f over %d pairs (medians: %.1f ms against "
                "%.1f ms)",
                summary.min, summary.median, summary.max, pairs, summary.programMedianSeconds * 1e3,
                summary.floorMedianSeconds * 1e3);
  return text;
}

bool IsOptimisedBuild() {
  // The build must define this macro as a number, or the file does not compile.
  return UTILBD_BENCH_OPTIMISED != 0;
}

bool SkipUnlessOptimised(const char* check) {
  if (IsOptimisedBuild()) return false;
  std::printf(
      "%s skipped: timings mean nothing in a tree built without optimisation "
      "(configure with -DCMAKE_BUILD_TYPE=Release or RelWithDebInfo)\n",
      check);
  return true;
}

}  // namespace bench
