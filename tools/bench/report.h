#pragma once
// What the bench prints. ./run bench parses stdout: one line per figure,
// "ROW<TAB>figure<TAB>value<TAB>how measured"; progress goes to stderr.
#include <string>

namespace bench {

void Row(const std::string& figure, const std::string& value, const std::string& how);
void Note(const char* format, ...);  // printf-like, one line

// The value with that many decimals, e.g. Fixed(2.345, 1) == "2.3".
std::string Fixed(double value, int decimals);
// Kibibytes as "12.3 MiB"; "n/a" for a negative value, which stands for not measured.
std::string MiB(double kib);

}  // namespace bench
