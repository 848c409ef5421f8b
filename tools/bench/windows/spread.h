// SPDX-License-Identifier: MIT
#pragma once
// How the bench sums up a run of timings.
#include <chrono>
#include <string>
#include <vector>

namespace bench {

inline double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// By nearest rank: p 0.5 is the median, 1.0 the maximum; NaN for no values.
double Percentile(std::vector<double> values, double p);

// "median 12 ms, 99th 30 ms, max 41 ms", or "none".
std::string Spread(const std::vector<double>& ms);

}  // namespace bench
