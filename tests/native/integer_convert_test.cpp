// SPDX-License-Identifier: MIT
// Turning the logger's answers into the 16-bit band and bearing, and other whole numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "numbers/integer_convert.h"

namespace {

// Checks rounding to whole numbers, with halves going to the even neighbour, and the conversions
// to 16 and 32 bits. Tables of inputs and expected results drive the tests, and both conversion
// tests share one checker that takes the conversion as a callable. Range is judged after rounding,
// so an input slightly past a limit still converts when it rounds back onto it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Rounding, RoundsHalvesToTheEvenNeighbour) {
  const std::vector<std::pair<double, double>> cases = {
      {6.5, 6},
      {7.5, 8},
      {-6.5, -6},
      {-7.5, -8},
      {0.5, 0},
      {-0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {6.4, 6},
      {6.6, 7},
      {-6.4, -6},
      {-6.6, -7},
      {-0.3, 0},
      {-0.7, -1},
      {0.49999999999999994, 0},  // just below a half: adding 0.5 first would give 1
      {-0.49999999999999994, 0},
      {4503599627370495.5, 4503599627370496},  // 2^52 - 0.5
      {1e300, 1e300},
  };
  for (const auto& [value, expected] : cases) {
    // Doubles are compared here and -0.0 equals 0, so the sign of a zero result is not checked.
    EXPECT_EQ(numbers::RoundHalfToEven(value), expected) << value;
  }
}

struct ConvertCase {
  double value;
  std::optional<long> expected;  // nullopt: does not fit
};

// Each value converts to its expected number, or to none where none is given.
template <typename Convert>
void ExpectConversions(const std::vector<ConvertCase>& cases, Convert convert) {
  for (const ConvertCase& c : cases) {
    const auto value = convert(c.value);
    if (c.expected) {
      // An empty result must stop the checker here, because the next line dereferences it.
      ASSERT_TRUE(value.has_value()) << c.value;
      EXPECT_EQ(*value, *c.expected) << c.value;
    } else {
      // The message is built only when the check fails, which is when there is a value to
      // dereference.
      EXPECT_FALSE(value.has_value()) << c.value << " converted to " << *value;
    }
  }
}

TEST(Rounding, ConvertsTo16BitOrFailsOutsideItsRange) {
  // 32766.5 goes down to the even 32766 and fits, 32767.5 goes up to 32768 and does not, and
  // -32768.5 comes back to the even -32768.
  const std::vector<ConvertCase> cases = {
      {6.5, 6},
      {7.5, 8},
      {-6.5, -6},
      {-0.0, 0},
      {32767, 32767},
      {32767.4, 32767},
      {32766.5, 32766},
      {32767.5, std::nullopt},
      {40000, std::nullopt},
      {-32768, -32768},
      {-32768.5, -32768},
      {-32768.6, std::nullopt},
      {-32769, std::nullopt},
      {kNaN, std::nullopt},
      {kInf, std::nullopt},
      {-kInf, std::nullopt},
  };
  ExpectConversions(cases, [](double value) { return numbers::ToInt16(value); });
}

TEST(Rounding, ConvertsTo32BitOrFailsOutsideItsRange) {
  // 2147483647.5 rounds to 2147483648, one above the limit, while -2147483648.5 rounds onto the
  // lower limit.
  const std::vector<ConvertCase> cases = {
      {7.5, 8},
      {2147483646.5, 2147483646},
      {2147483647, 2147483647},
      {2147483647.5, std::nullopt},
      {-2147483648.5, -2147483648L},
      {-2147483649, std::nullopt},
      {3e9, std::nullopt},
      {kNaN, std::nullopt},
  };
  ExpectConversions(cases, [](double value) { return numbers::ToInt32(value); });
}

}  // namespace
