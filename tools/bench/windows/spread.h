// SPDX-License-Identifier: MIT
#pragma once
// How the bench sums up a run of timings.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// By nearest rank: p 0.5 is the median, 1.0 the maximum; NaN for no values.
double Percentile(std::vector<double> values, double p);
inline double Median(const std::vector<double>& values) { return Percentile(values, 0.5); }

// How much a figure's ratio to its floor would move from run to run: both sets of readings
// resampled with replacement (2000 times, a fixed seed), the half-width of the middle 95 % of the
// resampled ratios of `statistic`, in the figures' unit (times the floor's statistic). NaN with
// fewer than 10 readings either side.
using Statistic = std::function<double(const std::vector<double>&)>;
double BootstrapNoise(const std::vector<double>& figure, const std::vector<double>& floor,
                      const Statistic& statistic);
// What a floor row with that noise adds to its description.
inline constexpr char kNoiseSaid[] = "; the noise, from both sets of readings resampled";

// "median 12 ms, 99th 30 ms, max 41 ms", or "none".
std::string Spread(const std::vector<double>& ms);

}  // namespace bench
