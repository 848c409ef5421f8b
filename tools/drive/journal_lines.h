// SPDX-License-Identifier: MIT
#pragma once
// The lines the logger stand-in journals for the programs' calls, where more than one driver
// looks for them.
#include <optional>
#include <string>
#include <vector>

namespace drive {

// Every push begins so, whatever its arguments and outcome.
inline constexpr char kPushPrefix[] = "SetLogFrequencyEx(";

// The whole line of an accepted push of `khz` (as the journal spells the number, e.g.
// "2304100" or "144100.55"): mode 0 by value, receive and transmit frequency by reference,
// split 0 by value.
std::string PushLine(const std::string& khz);

bool IsPush(const std::string& line);
// The pushed frequency of such a push line, as the journal spells it; nothing for another line.
std::optional<std::string> PushedKhz(const std::string& line);

// The method name of each line, as the program sent it: a call sequence without its arguments.
std::vector<std::string> CallNames(const std::vector<std::string>& lines);

}  // namespace drive
