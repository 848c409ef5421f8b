// SPDX-License-Identifier: MIT
#include "numbers/integer_convert.h"

#include <cmath>
#include <string>

#include "numbers/number_failure.h"
#include "numbers/number_text.h"

namespace numbers {
namespace {

double RoundedInRange(double value, double low, double high, std::string_view what,
                      const char* type) {
  if (std::isnan(value)) throw IntegerOverflow(std::string(what) + " is no number");
  double rounded = RoundHalfToEven(value);
  if (rounded < low || rounded > high) {
    throw IntegerOverflow(std::string(what) + " (" + DoubleText(value, ".") + ") does not fit a " +
                          type);
  }
  return rounded;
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

std::int16_t ToInt16(double value, std::string_view what) {
  return static_cast<std::int16_t>(
      RoundedInRange(value, -32768.0, 32767.0, what, "16-bit whole number"));
}

std::int32_t ToInt32(double value, std::string_view what) {
  return static_cast<std::int32_t>(
      RoundedInRange(value, -2147483648.0, 2147483647.0, what, "32-bit whole number"));
}

}  // namespace numbers
