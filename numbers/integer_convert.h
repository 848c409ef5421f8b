// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <string_view>

#include "numbers/number_failure.h"

namespace numbers {

// Rounds to the nearest whole number, a value exactly halfway to the even one (6.5 -> 6, 7.5 -> 8).
double RoundHalfToEven(double value);

// Round half to even, then convert; throws IntegerOverflow naming `what` when the value is
// outside the range or no number.
std::int16_t ToInt16(double value, std::string_view what);
std::int32_t ToInt32(double value, std::string_view what);

}  // namespace numbers
