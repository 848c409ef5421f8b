// SPDX-License-Identifier: MIT
// Fuzz target: DoubleText and SignSlotText on doubles made from the input's bytes.
//
// Bytes 0-7 are the value's bits; byte 8 picks how they are used (the raw bits, a decimal-looking
// value m / 10^k, or a value a few steps away from a power of ten, where the plain and the
// exponent forms meet), byte 9 is that choice's parameter. Checked for every value:
//   - no text is empty; the "," text is the "." text with its point replaced;
//   - SignSlotText is the "." text with a blank in front, or as it is when the value is negative;
//   - a finite value's text: only digits, one point, an exponent; at most 15 significant digits,
//     no trailing zeros after the point;
//   - no exponent for magnitudes in [1e-4, 1e15), except the values that round up to 1E+15; an
//     exponent above, and below unless the value rounds up to 0.0001;
//   - ParseLeadingNumber reads the "." text back to the value, relative error at most 1e-14.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "numbers/number_parse.h"
#include "numbers/number_text.h"

namespace {

[[noreturn]] void Fail(const std::string& what, double value, const std::string& text) {
  std::fprintf(
      stderr, "number_text_fuzz: %s\n  value %.17g (bits %016llx), text \"%s\"\n", what.c_str(),
      value,
      [&] {
        unsigned long long bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
      }(),
      text.c_str());
  std::abort();
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double ValueFrom(const std::uint8_t* data, std::size_t size) {
  std::uint8_t bytes[10] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  std::uint64_t bits;
  std::memcpy(&bits, bytes, sizeof bits);
  switch (bytes[8] % 4) {
    case 2: {  // m / 10^k with a 53-bit m: the values people type
      auto m = static_cast<double>(bits & ((std::uint64_t{1} << 53) - 1));
      if (bits >> 63) m = -m;
      return m / kPowersOfTen[bytes[9] % 23];
    }
    case 3: {  // up to 127 steps either side of 10^e, e in -20..20
      char power[16];
      std::snprintf(power, sizeof power, "1e%d", bytes[9] % 41 - 20);
      double value = std::strtod(power, nullptr);
      auto steps = static_cast<std::int8_t>(bytes[0]);
      for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
        value = std::nextafter(value, steps < 0 ? 0.0 : HUGE_VAL);
      }
      return bytes[1] & 1 ? -value : value;
    }
    default: {
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
  }
}

void CheckShape(double value, const std::string& text) {
  std::size_t e = text.find('E');
  std::string mantissa = text.substr(0, e);
  std::size_t start = mantissa[0] == '-' ? 1 : 0;
  if (start == mantissa.size()) Fail("no digits before the exponent", value, text);
  int points = 0;
  int significant = 0;
  bool leading = true;
  for (std::size_t i = start; i < mantissa.size(); ++i) {
    char c = mantissa[i];
    if (c == '.') {
      ++points;
    } else if (c >= '0' && c <= '9') {
      if (c != '0') leading = false;
      if (!leading) ++significant;
    } else {
      Fail("a character that does not belong in a number", value, text);
    }
  }
  if (points > 1) Fail("more than one point", value, text);
  if (significant > 15) Fail("more than 15 significant digits", value, text);
  if (significant == 0) Fail("a nonzero value shown without a nonzero digit", value, text);
  if (points == 1 && (mantissa.back() == '0' || mantissa.back() == '.')) {
    Fail("a trailing zero or point after the point", value, text);
  }
  if (e != std::string::npos) {
    std::size_t i = e + 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) Fail("an exponent without digits", value, text);
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') Fail("a stray character in the exponent", value, text);
    }
  }

  double magnitude = std::fabs(value);
  bool exponent = e != std::string::npos;
  if (magnitude >= 1e-4 && magnitude < 1e15) {
    // 999999999999999.9 has no 15-digit form below 1E+15.
    if (exponent && text != "1E+15" && text != "-1E+15") {
      Fail("an exponent for a value in [1e-4, 1e15)", value, text);
    }
  } else if (magnitude >= 1e15) {
    if (!exponent) Fail("no exponent for a value of 1e15 or more", value, text);
  } else if (!exponent && text != "0.0001" && text != "-0.0001") {
    Fail("no exponent for a value below 1e-4", value, text);
  }
}

void CheckReadBack(double value, const std::string& text) {
  std::optional<double> read = 0.0;
  try {
    read = numbers::ParseLeadingNumber(text);
  } catch (const std::exception& e) {
    Fail(std::string("reading back threw ") + e.what(), value, text);
  }
  if (!read) {
    // The largest doubles round up, at 15 digits, beyond the largest double.
    if (std::fabs(value) < 1.7976931348623e308)
      Fail("the text reads back as too large", value, text);
    return;
  }
  const double back = *read;
  double error = std::fabs(back - value);
  double allowed = 1e-14 * std::fabs(value);
  if (!std::isnormal(value)) allowed += DBL_TRUE_MIN;  // subnormals carry fewer digits
  if (!(error <= allowed)) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "reads back as %.17g", back);
    Fail(buffer, value, text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  double value = ValueFrom(data, size);
  std::string dot = numbers::DoubleText(value, ".");
  std::string comma = numbers::DoubleText(value, ",");
  std::string slot = numbers::SignSlotText(value);
  if (dot.empty() || comma.empty() || slot.empty()) Fail("an empty text", value, dot);

  std::string expected_comma = dot;
  for (char& c : expected_comma) {
    if (c == '.') c = ',';
  }
  if (comma != expected_comma) Fail("the \",\" text is \"" + comma + "\"", value, dot);

  if (slot[0] != ' ' && slot[0] != '-')
    Fail("SignSlotText starts with neither ' ' nor '-'", value, slot);
  bool negative = value < 0;  // not minus zero, not NaN
  if (slot != (negative ? dot : " " + dot)) Fail("SignSlotText is \"" + slot + "\"", value, dot);
  if (negative != (dot[0] == '-')) Fail("the minus sign does not match the value", value, dot);

  if (!std::isfinite(value)) return 0;
  if (value == 0) {
    if (dot != "0") Fail("zero is not shown as \"0\"", value, dot);
    return 0;
  }
  CheckShape(value, dot);
  CheckReadBack(value, dot);
  return 0;
}
