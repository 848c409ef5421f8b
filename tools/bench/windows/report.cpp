// SPDX-License-Identifier: MIT
#include "tools/bench/windows/report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace bench {

// Flushed at once, so that the figures measured so far survive a part that crashes later.
void Row(const std::string& figure, const std::string& value, const std::string& how) {
  std::printf("ROW\t%s\t%s\t%s\n", figure.c_str(), value.c_str(), how.c_str());
  std::fflush(stdout);
}

void FloorRow(const std::string& figure, double value, double floor, const std::string& unit,
              int decimals, double goal_ratio, const std::string& how_floor, double resolution,
              double noise) {
  const bool measured = value == value && floor == floor && floor > 0;  // NaN is not measured
  const bool has_goal = goal_ratio > 0;
  const std::string goal =
      !has_goal ? "none"
                : "<= " + Fixed(goal_ratio, 2) + " x" +
                      (resolution > 0 ? " + " + Fixed(resolution, decimals) + " " + unit : "");
  const double bound = goal_ratio * floor + resolution;
  std::string verdict = !measured                                        ? "not measured"
                        : !has_goal                                      ? "-"
                        : noise > 0 && std::fabs(value - bound) <= noise ? "unsettled"
                        : value <= bound                                 ? "meets"
                                                                         : "misses";
  if (measured && has_goal && noise > 0) {
    verdict +=
        " (noise +-" + (std::isfinite(noise) ? Fixed(noise, decimals) : "?") + " " + unit + ")";
  }
  std::printf("FLOOR\t%s\t%s %s\t%s %s\t%s\t%s\t%s\t%s\n", figure.c_str(),
              Fixed(value, decimals).c_str(), unit.c_str(), Fixed(floor, decimals).c_str(),
              unit.c_str(), measured ? Fixed(value / floor, 2).c_str() : "n/a", goal.c_str(),
              verdict.c_str(), how_floor.c_str());
  std::fflush(stdout);
}

void Note(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fprintf(stderr, "bench: ");
  std::vfprintf(stderr, format, args);
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
  va_end(args);
}

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string MiB(double kib) { return kib < 0 ? "n/a" : Fixed(kib / 1024, 1) + " MiB"; }

}  // namespace bench
