// SPDX-License-Identifier: MIT
#include "tools/drive/journal_lines.h"

namespace drive {
namespace {

// Spells and parses the journal's line for a frequency push; PushLine and PushedKhz share this
// opening, so what one builds the other can read back.
constexpr char kPushUpToFrequency[] = "SetLogFrequencyEx(I2 byval 0, R8 byref ";

}  // namespace

std::string PushLine(const std::string& khz) {
  return kPushUpToFrequency + khz + ", R8 byref " + khz + ", I2 byval 0) -> BOOL -1";
}

bool IsPush(const std::string& line) { return line.rfind(kPushPrefix, 0) == 0; }

std::optional<std::string> PushedKhz(const std::string& line) {
  const std::string head = kPushUpToFrequency;
  if (line.rfind(head, 0) != 0) return std::nullopt;
  // The search starts behind the opening, which has a comma of its own.
  const std::size_t end = line.find(',', head.size());
  if (end == std::string::npos) return std::nullopt;
  return line.substr(head.size(), end - head.size());
}

std::vector<std::string> CallNames(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  // A line without a parenthesis is kept whole, since substr then runs to its end.
  for (const std::string& line : lines) names.push_back(line.substr(0, line.find('(')));
  return names;
}

}  // namespace drive
