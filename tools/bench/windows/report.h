// SPDX-License-Identifier: MIT
#pragma once
// What the bench prints. tools/bench/bench.sh parses stdout: one line per figure,
// "ROW<TAB>figure<TAB>value<TAB>how measured", and FLOOR lines (below); progress goes to stderr.
#include <string>

namespace bench {

void Row(const std::string& figure, const std::string& value, const std::string& how);
// A figure set against its floor, measured in the same run: "FLOOR<TAB>figure<TAB>value<TAB>
// floor<TAB>ratio<TAB>goal<TAB>meets|misses|unsettled<TAB>how the floor was made"; the goal is met
// when value <= goal_ratio * floor + resolution (the figure's own, in its unit); a goal_ratio of 0
// sets no goal. A figure whose run-to-run noise (in its unit) reaches across that bound says
// "unsettled" instead: its verdict would be the noise's. Values are printed with `unit` and
// `decimals`.
void FloorRow(const std::string& figure, double value, double floor, const std::string& unit,
              int decimals, double goal_ratio, const std::string& how_floor, double resolution = 0,
              double noise = 0);
void Note(const char* format, ...);  // printf-like, one line

// The value with that many decimals, e.g. Fixed(2.345, 1) == "2.3".
std::string Fixed(double value, int decimals);
// Kibibytes as "12.3 MiB"; "n/a" for a negative value, which stands for not measured.
std::string MiB(double kib);

}  // namespace bench
