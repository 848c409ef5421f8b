// SPDX-License-Identifier: MIT
#pragma once
// How the display boxes show numbers.
#include <string>
#include <string_view>

namespace numbers {

// Plain digits, a leading minus when negative.
std::string IntegerText(long long value);

// The nearest decimal of at most 15 significant digits, trailing zeros dropped, no grouping,
// the given decimal separator, no separator for whole values. Values beyond that range fall back
// to an exponent ("1E+20").
std::string DoubleText(double value, std::string_view decimal_separator);

// As DoubleText with ".", but a value of zero or more gets one leading blank where a negative
// value has its minus sign.
std::string SignSlotText(double value);

}  // namespace numbers
