// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

// What a program costs against its floor: the ratio of each pair of runs, the two taken one
// right after the other, in alternating order, so that a busy moment of the machine weighs on
// both sides of a ratio rather than on one side of the comparison.
struct RatioSummary {
  double min = 0;
  double median = 0;
  double max = 0;
  double programMedianSeconds = 0;
  double floorMedianSeconds = 0;
};

// The middle value; the mean of the two middle ones for an even count.
double Median(std::vector<double> values);

// Each function runs once and returns its time in seconds.
RatioSummary PairedRatios(int pairs, const std::function<double()>& program,
                          const std::function<double()>& floor);

// "ratio min 1.02, median 1.10, max 1.31 over N pairs (program 12.3 ms, floor 11.2 ms, medians)"
std::string Describe(const RatioSummary& summary, int pairs);

// Times mean nothing in a tree built without optimisation: the checks say so and are skipped
// (CTest's SKIP_RETURN_CODE).
constexpr int kSkipped = 77;
bool IsOptimisedBuild();
// Prints why a check is skipped in this tree; true when it is.
bool SkipUnlessOptimised(const char* check);

}  // namespace bench
