// SPDX-License-Identifier: MIT
#include "ostrel/seven_digit.h"

#include "numbers/number_text.h"

namespace ostrel {
namespace {

// Characters `first` to `first + count - 1` (counted from 1), as far as they exist.
std::string Characters(const std::string& text, std::size_t first, std::size_t count) {
  if (first > text.size()) return "";
  return text.substr(first - 1, count);
}

}  // namespace

SevenDigitForm MakeSevenDigitForm(std::int32_t freqlon) {
  SevenDigitForm form;
  std::string freq = numbers::IntegerText(freqlon);
  form.freq1 = freqlon < 1000000 ? "0" + freq : freq;
  form.groups = {Characters(form.freq1, 6, 2), Characters(form.freq1, 4, 2),
                 Characters(form.freq1, 2, 2), Characters(form.freq1, 1, 1)};
  form.text = form.groups[3] + form.groups[2] + form.groups[1] + form.groups[0];
  return form;
}

}  // namespace ostrel
