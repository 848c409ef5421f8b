// SPDX-License-Identifier: MIT
#include "numbers/number_text.h"

#include <charconv>
#include <cmath>

namespace numbers {

std::string IntegerText(long long value) { return std::to_string(value); }

std::string DoubleText(double value, std::string_view decimal_separator) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";  // also for minus zero

  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  std::string out;
  out.reserve(text.size() + decimal_separator.size());
  for (char c : text) {
    if (c == '.') {
      out += decimal_separator;
    } else if (c == 'e') {
      out += 'E';
    } else {
      out += c;
    }
  }
  return out;
}

std::string SignSlotText(double value) {
  std::string text = DoubleText(value, ".");
  return text[0] == '-' ? text : " " + text;
}

}  // namespace numbers
