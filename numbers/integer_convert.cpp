// SPDX-License-Identifier: MIT
#include "numbers/integer_convert.h"

#include <cmath>
#include <limits>

namespace numbers {
namespace {

template <class Integer>
std::optional<Integer> RoundedInRange(double value) {
  if (std::isnan(value)) return std::nullopt;
  const double rounded = RoundHalfToEven(value);
  if (rounded < static_cast<double>(std::numeric_limits<Integer>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<Integer>::max())) {
    return std::nullopt;
  }
  return static_cast<Integer>(rounded);
}

}  // namespace

double RoundHalfToEven(double value) {
  if (!std::isfinite(value)) return value;
  double floor = std::floor(value);
  double fraction = value - floor;  // exact for doubles
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::optional<std::int16_t> ToInt16(double value) { return RoundedInRange<std::int16_t>(value); }

std::optional<std::int32_t> ToInt32(double value) { return RoundedInRange<std::int32_t>(value); }

}  // namespace numbers
