// SPDX-License-Identifier: MIT
#include "tools/bench/windows/spread.h"

#include <algorithm>
#include <cmath>

#include "tools/bench/windows/report.h"

namespace bench {

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return std::nan("");
  std::sort(values.begin(), values.end());
  std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1];
}

std::string Spread(const std::vector<double>& ms) {
  if (ms.empty()) return "none";
  return "median " + Fixed(Percentile(ms, 0.5), 0) + " ms, 99th " + Fixed(Percentile(ms, 0.99), 0) +
         " ms, max " + Fixed(Percentile(ms, 1.0), 0) + " ms";
}

}  // namespace bench
