// SPDX-License-Identifier: MIT
#include "numbers/number_parse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace numbers {
namespace {

bool Skipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Walks the text with the skipped characters left out.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) { SkipIgnored(); }
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void Advance() {
    ++pos_;
    SkipIgnored();
  }
  // Appends the run of digits here to `into`; says whether there was one.
  bool TakeDigits(std::string& into) {
    bool any = false;
    for (; IsDigit(Peek()); Advance()) {
      into += Peek();
      any = true;
    }
    return any;
  }

 private:
  void SkipIgnored() {
    while (pos_ < text_.size() && Skipped(text_[pos_])) ++pos_;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::optional<double> ParseHex(Cursor& c) {
  // Whole 64-bit values convert with a single rounding; longer ones scale by exact powers of 16.
  std::uint64_t exact = 0;
  int exact_digits = 0;
  double scale = 1;
  for (int digit; (digit = HexValue(c.Peek())) >= 0; c.Advance()) {
    if (exact_digits < 16) {
      exact = exact * 16 + static_cast<std::uint64_t>(digit);
      if (exact != 0) ++exact_digits;
    } else {
      scale *= 16;
    }
  }
  const double value = static_cast<double>(exact) * scale;
  if (std::isinf(value)) return std::nullopt;
  return value;
}

// The power of ten of the leading significant digit, roughly: positive for a huge number,
// negative or zero for a tiny one. Only the sign matters.
long DecimalMagnitude(const std::string& number) {
  std::size_t point = number.find('.');
  std::size_t e = number.find('e');
  std::string mantissa = number.substr(0, e);
  long magnitude = 0;
  std::size_t first_nonzero = mantissa.find_first_of("123456789");
  if (first_nonzero == std::string::npos) return 0;
  std::size_t int_end = point == std::string::npos ? mantissa.size() : point;
  if (first_nonzero < int_end) {
    magnitude = static_cast<long>(int_end - first_nonzero);
  } else {
    magnitude = -static_cast<long>(first_nonzero - int_end - 1);
  }
  long exponent = 0;
  if (e != std::string::npos) {
    bool negative = false;
    for (std::size_t i = e + 1; i < number.size(); ++i) {
      if (number[i] == '-') negative = true;
      if (IsDigit(number[i]) && exponent < 100000000) exponent = exponent * 10 + (number[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent;
}

}  // namespace

std::optional<double> ParseLeadingNumber(std::string_view text) {
  Cursor c(text);
  if (c.Peek() == '&') {
    c.Advance();
    if (c.Peek() != 'H' && c.Peek() != 'h') return 0;
    c.Advance();
    return ParseHex(c);
  }

  // Gather the number's characters without the skipped ones, then convert them exactly.
  std::string number;
  if (c.Peek() == '+' || c.Peek() == '-') {
    if (c.Peek() == '-') number += '-';
    c.Advance();
  }
  bool any_digit = c.TakeDigits(number);
  if (c.Peek() == '.') {
    number += '.';
    c.Advance();
    if (c.TakeDigits(number)) any_digit = true;
  }
  if (!any_digit) return 0;
  if (c.Peek() == 'E' || c.Peek() == 'e') {
    std::string exponent = "e";
    c.Advance();
    if (c.Peek() == '+' || c.Peek() == '-') {
      exponent += c.Peek();
      c.Advance();
    }
    if (c.TakeDigits(exponent)) number += exponent;
  }

  double value = 0;
  const char* first = number.data();
  const char* last = first + number.size();
  if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range) {
    // Out of range is either too small, which reads as zero, or too large.
    if (DecimalMagnitude(number) <= 0) return number[0] == '-' ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (std::isinf(value)) return std::nullopt;
  return value;
}

}  // namespace numbers
