// SPDX-License-Identifier: MIT
// Fuzz target: ParseLeadingNumber on arbitrary bytes.
//
// Besides "returns a number or too large, never NaN or infinity, and never throws", it checks
// properties that hold whatever the text is:
//   - blanks, tabs and line feeds taken out or put in anywhere change nothing;
//   - whatever follows a character that no number can contain ("x") changes nothing;
//   - a leading minus before a number negates it, a leading plus changes nothing;
//   - numbers built from the input's bytes (up to 15 decimal digits, a point, an exponent; or
//     up to 13 hexadecimal digits) read exactly as the correctly rounded value, worked out here
//     with a single IEEE multiplication or division of exact doubles.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "numbers/number_parse.h"

namespace {

struct Outcome {
  bool too_large = false;
  double value = 0;
};

[[noreturn]] void Fail(const std::string& what, std::string_view text) {
  std::fprintf(stderr, "parse_fuzz: %s\n  text (%zu bytes):", what.c_str(), text.size());
  for (unsigned char c : text.substr(0, 200)) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

std::string Show(const Outcome& o) {
  if (o.too_large) return "too large";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", o.value);
  return buffer;
}

Outcome Parse(std::string_view text) {
  Outcome o;
  std::optional<double> value;
  try {
    value = numbers::ParseLeadingNumber(text);
  } catch (const std::exception& e) {
    Fail(std::string("threw ") + e.what(), text);
  } catch (...) {
    Fail("threw something that is no std::exception", text);
  }
  if (!value) {
    o.too_large = true;
    return o;
  }
  o.value = *value;
  if (std::isnan(o.value)) Fail("the result is NaN", text);
  if (std::isinf(o.value)) Fail("the result is infinite instead of too large", text);
  return o;
}

// Identical outcomes, down to the sign of a zero.
bool Same(const Outcome& a, const Outcome& b) {
  if (a.too_large || b.too_large) return a.too_large == b.too_large;
  return a.value == b.value && std::signbit(a.value) == std::signbit(b.value);
}

void ExpectSame(const Outcome& expected, std::string_view base, std::string_view variant,
                const char* how) {
  Outcome got = Parse(variant);
  if (!Same(expected, got)) {
    std::fprintf(stderr, "parse_fuzz: %s changed the outcome from %s to %s\n", how,
                 Show(expected).c_str(), Show(got).c_str());
    std::fprintf(stderr, "  variant (%zu bytes):", variant.size());
    for (unsigned char c : variant.substr(0, 200)) std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\n");
    Fail("see above", base);
  }
}

void ExpectValue(double expected, std::string_view text, const char* how) {
  Outcome got = Parse(text);
  if (got.too_large || got.value != expected) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", expected);
    Fail(std::string(how) + ": expected " + buffer + ", got " + Show(got), text);
  }
}

// A small generator for the variants, seeded from the input so that a crash reproduces.
class Mixer {
 public:
  explicit Mixer(std::string_view text) {
    for (unsigned char c : text) state_ = (state_ ^ c) * 0x100000001b3ull;
  }
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_ = 0xcbf29ce484222325ull;
};

constexpr char kSkipped[] = {' ', '\t', '\n'};

// 10^0 .. 10^22 are exact doubles.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

void CheckSkippedCharacters(std::string_view text, const Outcome& base, Mixer& mix) {
  std::string stripped;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n') stripped += c;
  }
  ExpectSame(base, text, stripped, "taking out the blanks, tabs and line feeds");

  std::string padded;
  for (char c : text) {
    while (mix.Next() % 3 == 0) padded += kSkipped[mix.Next() % 3];
    padded += c;
  }
  padded += kSkipped[mix.Next() % 3];
  ExpectSame(base, text, padded, "putting in blanks, tabs and line feeds");
}

void CheckTerminatorAndSign(std::string_view text, const Outcome& base) {
  std::string tail(text);
  tail += "x9.5E7";
  ExpectSame(base, text, tail, "appending \"x9.5E7\"");

  if (!text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '.')) {
    ExpectSame(base, text, "+" + std::string(text), "a leading plus");
    Outcome negated = Parse("-" + std::string(text));
    if (negated.too_large != base.too_large || (!base.too_large && negated.value != -base.value)) {
      Fail("a leading minus gave " + Show(negated) + " for " + Show(base), text);
    }
  }
}

void CheckBuiltNumbers(const std::uint8_t* data, std::size_t size, Mixer& mix) {
  if (size == 0) return;

  // Up to 15 decimal digits: below 2^53, so the integer is exact.
  std::size_t n = size < 15 ? size : 15;
  std::string digits;
  std::uint64_t integer = 0;
  for (std::size_t i = 0; i < n; ++i) {
    int d = data[i] % 10;
    digits += static_cast<char>('0' + d);
    integer = integer * 10 + static_cast<std::uint64_t>(d);
  }
  double exact = static_cast<double>(integer);
  ExpectValue(exact, digits, "plain digits");
  ExpectValue(-exact, "-" + digits, "minus and digits");

  // A point after `point` digits and an exponent: value = integer * 10^(exponent - fraction).
  std::size_t point = mix.Next() % (n + 1);
  int exponent = static_cast<int>(mix.Next() % 61) - 30;
  int scale = exponent - static_cast<int>(n - point);
  if (scale >= -22 && scale <= 22) {
    double expected = scale >= 0 ? exact * kPowersOfTen[scale] : exact / kPowersOfTen[-scale];
    std::string text = digits.substr(0, point) + "." + digits.substr(point);
    if (point == 0 && mix.Next() % 2 == 0) text = "0" + text;
    static const char* const kPlus[] = {"E", "e", "E+", "e+"};
    static const char* const kMinus[] = {"E-", "e-"};
    text += exponent < 0 ? kMinus[mix.Next() % 2] : kPlus[mix.Next() % 4];
    text += std::to_string(exponent < 0 ? -exponent : exponent);
    ExpectValue(expected, text, "digits, a point and an exponent");
  }

  // The same digits with an exponent near the ends of the double range: beyond the largest
  // double it is too large, below the smallest it is a zero of the number's sign.
  std::size_t first = digits.find_first_not_of('0');
  if (first != std::string::npos) {
    int big = 280 + static_cast<int>(mix.Next() % 140);
    bool tiny = mix.Next() % 2 == 0;
    bool minus = mix.Next() % 2 == 0;
    std::string text = (minus ? "-" : "") + digits + (tiny ? "E-" : "E") + std::to_string(big);
    int power = static_cast<int>(n - first) - 1 + (tiny ? -big : big);  // of the leading digit
    Outcome got = Parse(text);
    if (power >= 309 && !got.too_large) Fail("beyond the largest double: " + Show(got), text);
    if (power <= 307 && got.too_large) Fail("within range, yet too large", text);
    if (power <= -325 && (got.too_large || got.value != 0 || std::signbit(got.value) != minus)) {
      Fail("below the smallest double, but " + Show(got), text);
    }
    if (power >= -307 && power <= 307 && got.value == 0) Fail("a normal number read as zero", text);
  }

  // Up to 13 hexadecimal digits: below 2^52, exact.
  std::size_t h = size < 13 ? size : 13;
  std::string hex = mix.Next() % 2 ? "&H" : "&h";
  std::uint64_t hex_value = 0;
  for (std::size_t i = 0; i < h; ++i) {
    int d = data[size - 1 - i] % 16;
    hex += (mix.Next() % 2 ? "0123456789ABCDEF" : "0123456789abcdef")[d];
    hex_value = hex_value * 16 + static_cast<std::uint64_t>(d);
  }
  ExpectValue(static_cast<double>(hex_value), hex, "hexadecimal digits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Mixer mix(text);
  Outcome base = Parse(text);
  CheckSkippedCharacters(text, base, mix);
  CheckTerminatorAndSign(text, base);
  CheckBuiltNumbers(data, size, mix);
  return 0;
}
