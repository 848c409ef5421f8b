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

std::string Spread(const std::vector<double>& ms) {
  if (ms.empty()) return "none";
  return "median " + Fixed(Percentile(ms, 0.5), 0) + " ms, 99th " + Fixed(Percentile(ms, 0.99), 0) +
         " ms, max " + Fixed(Percentile(ms, 1.0), 0) + " ms";
}

}  // namespace bench
