// SPDX-License-Identifier: MIT
// How the display boxes show numbers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "numbers/number_text.h"

namespace {

struct DoubleCase {
  double value;
  const char* separator;
  const char* expected;
};

TEST(NumberText, ShowsADoubleAsItsNearestFifteenDigitDecimal) {
  const std::vector<DoubleCase> cases = {
      {144100.55, ".", "144100.55"},
      {144100.55, ",", "144100,55"},
      {-144100.55, ",", "-144100,55"},
      {2810000, ".", "2810000"},
      {2810000, ",", "2810000"},
      {100, ".", "100"},
      {1.10, ".", "1.1"},
      {0.5, ".", "0.5"},
      {-5, ".", "-5"},
      {0, ".", "0"},
      {-0.0, ".", "0"},
      {0.1 + 0.2, ".", "0.3"},
      {1.0 / 3, ".", "0.333333333333333"},
      {2.0 / 3, ",", "0,666666666666667"},
      {123456789.123456789, ".", "123456789.123457"},
      {999999999999999, ".", "999999999999999"},
      {2304100.005, ".", "2304100.005"},
      // Beyond fifteen digits the value falls back to an exponent.
      {1e20, ".", "1E+20"},
      {-1e20, ".", "-1E+20"},
      {1234567890123456, ",", "1,23456789012346E+15"},
  };
  for (const DoubleCase& c : cases) {
    EXPECT_EQ(numbers::DoubleText(c.value, c.separator), c.expected)
        << c.value << " with separator \"" << c.separator << "\"";
  }
}

TEST(NumberText, SignSlotFormPutsABlankWhereANegativeValueHasItsMinus) {
  const std::vector<std::pair<double, const char*>> cases = {
      {2810000, " 2810000"},     {0, " 0"},     {-0.0, " 0"},   {-5, "-5"},
      {144100.55, " 144100.55"}, {0.5, " 0.5"}, {-0.5, "-0.5"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(numbers::SignSlotText(value), expected) << value;
  }
}

TEST(NumberText, ShowsAnIntegerAsPlainDigits) {
  const std::vector<std::pair<long long, const char*>> cases = {
      {0, "0"},
      {7, "7"},
      {-32768, "-32768"},
      {2810000, "2810000"},
      {LLONG_MIN, "-9223372036854775808"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(numbers::IntegerText(value), expected) << value;
  }
}

}  // namespace
