// SPDX-License-Identifier: MIT
#pragma once
// The seven-digit form of a reading, as Ostrel's "Out" box shows it.
#include <array>
#include <cstdint>
#include <string>

namespace ostrel {

struct SevenDigitForm {
  std::string freq1;                  // the digits, with one leading "0" below 1 000 000
  std::array<std::string, 4> groups;  // f1 to f4: characters 6-7, 4-5, 2-3 and 1 of freq1
  std::string text;                   // f4 f3 f2 f1 joined: the first seven characters of freq1
};

SevenDigitForm MakeSevenDigitForm(std::int32_t freqlon);

}  // namespace ostrel
