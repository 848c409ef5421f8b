// SPDX-License-Identifier: MIT
// Reading the number at the front of the frequency file's text and of a typed azimuth.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "numbers/number_parse.h"

namespace {

struct ParseCase {
  std::string label;
  std::string text;
  std::optional<double> expected;  // nullopt: too large for a double
};

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

ParseCase Case(std::string text, std::optional<double> expected) {
  std::string label = "\"";
  for (char c : text)
    label += c == '\r'   ? std::string("\\r")
             : c == '\n' ? std::string("\\n")
             : c == '\t' ? std::string("\\t")
                         : std::string(1, c);
  return {label + "\"", std::move(text), expected};
}

const std::optional<double> kTooLarge = std::nullopt;

TEST(LeadingNumber, ReadsTheNumberAtTheFrontOfTheText) {
  const std::vector<ParseCase> cases = {
      // What the writer program puts in the file.
      Case("2810000", 2810000),
      Case("2810000\r\n", 2810000),
      Case("14425000\r", 14425000),
      Case("144100.55", 144100.55),
      // Blanks, tabs and line feeds are skipped wherever they stand; a carriage return is not.
      Case(" \t\n28 10\t00\n0", 2810000),
      Case("- 5", -5),
      Case("1 . 5 E 2", 150),
      Case("28\r10", 28),
      Case("", 0),
      Case("   \t\n", 0),
      Case("\r\n", 0),
      // Signs.
      Case("+5", 5),
      Case("-5", -5),
      Case("-0", 0),
      Case("--5", 0),
      Case("+-5", 0),
      Case("-", 0),
      // Points.
      Case("1.5", 1.5),
      Case(".5", 0.5),
      Case("-.5", -0.5),
      Case("5.", 5),
      Case(".", 0),
      Case("1.5.3", 1.5),
      Case("0.1", 0.1),
      // Exponents; one without digits is not part of the number.
      Case("1E3", 1000),
      Case("1e+3", 1000),
      Case("1E-2", 0.01),
      Case("2.5E2", 250),
      Case("1E", 1),
      Case("1E+", 1),
      Case("1e-x", 1),
      Case("E5", 0),
      Case(".E5", 0),
      // Hexadecimal whole numbers.
      Case("&H1F", 31),
      Case("&hff", 255),
      Case("&H 1 F", 31),
      Case("&H7FFF", 32767),
      Case("&H1FZ", 31),
      Case("&H1F.5", 31),
      Case("&H", 0),
      Case("&HG", 0),
      Case("&HFFFFFFFF", 4294967295.0),
      Case("&H8000000000000401", 9223372036854777856.0),  // one rounding, not one a digit
      Case("&", 0),
      Case("&X1F", 0),
      // Junk after or instead of a number.
      Case("12abc", 12),
      Case("abc", 0),
      // Conversion to the nearest double, not digit by digit.
      Case("1234567890123456789", 1234567890123456768.0),
      Case("0.30000000000000004", 0.30000000000000004),
      Case("4.9E-324", 4.9406564584124654e-324),
      Case("1.7976931348623157E308", 1.7976931348623157e308),
      // Too small for a double reads as 0; too large is a failure.
      Case("1E-999", 0),
      Case("-1E-999", 0),
      Case("2E-324", 0),
      Case("1E-99999999999999999999", 0),
      Case("0." + Repeat('0', 400) + "1", 0),
      Case("0E999", 0),
      Case("1E999", kTooLarge),
      Case("-1E999", kTooLarge),
      Case("1E309", kTooLarge),
      Case("1.7976931348623159E308", kTooLarge),
      Case("1E99999999999999999999", kTooLarge),
      {"400 digits", Repeat('9', 400), kTooLarge},
      {"400 digits, E-5", "1" + Repeat('0', 399) + "E-5", kTooLarge},
      {"400 digits, E-390", "1" + Repeat('0', 399) + "E-390", 1e9},
      {"&H and 300 F", "&H" + Repeat('F', 300), kTooLarge},
      {"&H and 256 F", "&H" + Repeat('F', 256), kTooLarge},
      {"&H1 and 255 zeros", "&H1" + Repeat('0', 255), std::ldexp(1.0, 1020)},
  };
  for (const ParseCase& c : cases) {
    const std::optional<double> value = numbers::ParseLeadingNumber(c.text);
    if (c.expected) {
      ASSERT_TRUE(value.has_value()) << c.label << " read as too large";
      EXPECT_EQ(*value, *c.expected) << c.label;
    } else {
      EXPECT_FALSE(value.has_value()) << c.label << " read as " << *value;
    }
  }
}

}  // namespace
