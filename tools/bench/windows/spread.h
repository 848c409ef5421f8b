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

// The half-width of the 95 % interval of the mean of ratios measured pair by pair of turns
// (Student's t); infinite below two pairs.
double PairsHalfWidth(const std::vector<double>& ratios);
// The noise of a figure measured by pairs of turns with its floor, in the figures' unit: the
// larger of both sets of readings resampled and the interval of the pairs' ratios of `statistic`
// (the drift between turns, which resampling readings alone does not see) times the floor's.
// `figure_turns` and `floor_turns` hold each turn's readings, pair k being the k-th of each.
double TurnedNoise(const std::vector<std::vector<double>>& figure_turns,
                   const std::vector<std::vector<double>>& floor_turns, const Statistic& statistic);
// What a floor row with that noise adds to its description: the pairs' ratios' range.
std::string TurnedNoiseSaid(const std::vector<std::vector<double>>& figure_turns,
                            const std::vector<std::vector<double>>& floor_turns,
                            const Statistic& statistic);

// "median 12 ms, 99th 30 ms, max 41 ms", or "none".
std::string Spread(const std::vector<double>& ms);

}  // namespace bench
