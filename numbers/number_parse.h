// SPDX-License-Identifier: MIT
#pragma once
#include <optional>
#include <string_view>

namespace numbers {

// Reads the number at the front of a text. Blanks, tabs and line feeds are skipped wherever they
// stand, even between digits. Then: an optional sign, digits, optionally a point and digits (the
// point whatever the user's settings), optionally an exponent (E, optional sign, digits); or
// "&H" and hexadecimal digits for a whole number. Stops at the first character that does not
// fit; 0 when nothing at the front forms a number. None when the number is too large for a
// double ("1E999"): a value of the text, not a failure, which each caller reads its own way.
std::optional<double> ParseLeadingNumber(std::string_view text);

}  // namespace numbers
