// SPDX-License-Identifier: MIT
#include "tools/bench/windows/spread.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "tools/bench/windows/report.h"

namespace bench {

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return std::nan("");
  std::sort(values.begin(), values.end());
  std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1];
}

double BootstrapNoise(const std::vector<double>& figure, const std::vector<double>& floor,
                      const Statistic& statistic) {
  if (figure.size() < 10 || floor.size() < 10) return std::nan("");
  std::mt19937 random(2027);
  auto resampled = [&random](const std::vector<double>& values) {
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    std::vector<double> again(values.size());
    for (double& v : again) v = values[pick(random)];
    return again;
  };
  std::vector<double> ratios;
  for (int i = 0; i < 2000; ++i) {
    const double below = statistic(resampled(floor));
    if (below > 0) ratios.push_back(statistic(resampled(figure)) / below);
  }
  return (Percentile(ratios, 0.975) - Percentile(ratios, 0.025)) / 2 * statistic(floor);
}

namespace {

// Student's t for a two-sided 95 % interval with `freedom` degrees of freedom.
double StudentT95(int freedom) {
  static const double kTable[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365,
                                  2.306,  2.262, 2.228, 2.201, 2.179, 2.160, 2.145,
                                  2.131,  2.120, 2.110, 2.101, 2.093, 2.086};
  if (freedom < 1) return INFINITY;
  return freedom <= 20 ? kTable[freedom - 1] : 1.96;
}

std::vector<double> Joined(const std::vector<std::vector<double>>& turns) {
  std::vector<double> all;
  for (const std::vector<double>& turn : turns) all.insert(all.end(), turn.begin(), turn.end());
  return all;
}

std::vector<double> PairRatios(const std::vector<std::vector<double>>& figure_turns,
                               const std::vector<std::vector<double>>& floor_turns,
                               const Statistic& statistic) {
  std::vector<double> ratios;
  for (std::size_t k = 0; k < std::min(figure_turns.size(), floor_turns.size()); ++k) {
    if (figure_turns[k].empty() || floor_turns[k].empty()) continue;
    const double below = statistic(floor_turns[k]);
    if (below > 0) ratios.push_back(statistic(figure_turns[k]) / below);
  }
  return ratios;
}

}  // namespace

double PairsHalfWidth(const std::vector<double>& ratios) {
  if (ratios.size() < 2) return INFINITY;
  const double n = static_cast<double>(ratios.size());
  double mean = 0, squares = 0;
  for (double r : ratios) mean += r / n;
  for (double r : ratios) squares += (r - mean) * (r - mean);
  return StudentT95(static_cast<int>(ratios.size()) - 1) * std::sqrt(squares / (n - 1) / n);
}

double TurnedNoise(const std::vector<std::vector<double>>& figure_turns,
                   const std::vector<std::vector<double>>& floor_turns,
                   const Statistic& statistic) {
  const std::vector<double> floor = Joined(floor_turns);
  const double pairs =
      PairsHalfWidth(PairRatios(figure_turns, floor_turns, statistic)) * statistic(floor);
  return std::max(BootstrapNoise(Joined(figure_turns), floor, statistic), pairs);
}

std::string TurnedNoiseSaid(const std::vector<std::vector<double>>& figure_turns,
                            const std::vector<std::vector<double>>& floor_turns,
                            const Statistic& statistic) {
  const std::vector<double> ratios = PairRatios(figure_turns, floor_turns, statistic);
  if (ratios.empty()) return "; no pair of turns";
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  return "; " + std::to_string(ratios.size()) + " pairs of turns, their ratios " + Fixed(*low, 2) +
         " to " + Fixed(*high, 2) +
         "; the noise, the larger of the readings resampled and the 95 % interval of the pairs' "
         "ratios (Student's t), which takes in the drift between turns";
}

std::string Spread(const std::vector<double>& ms) {
  if (ms.empty()) return "none";
  return "median " + Fixed(Percentile(ms, 0.5), 0) + " ms, 99th " + Fixed(Percentile(ms, 0.99), 0) +
         " ms, max " + Fixed(Percentile(ms, 1.0), 0) + " ms";
}

}  // namespace bench
