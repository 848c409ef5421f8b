// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <optional>

namespace numbers {

// Rounds to the nearest whole number, a value exactly halfway to the even one (6.5 -> 6, 7.5 -> 8).
double RoundHalfToEven(double value);

// Round half to even, then convert; none when the value is outside the range or no number.
std::optional<std::int16_t> ToInt16(double value);
std::optional<std::int32_t> ToInt32(double value);

}  // namespace numbers
