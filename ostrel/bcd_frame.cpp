// SPDX-License-Identifier: MIT
#include "ostrel/bcd_frame.h"

#include "numbers/number_parse.h"

namespace ostrel {

void BcdFrame::Build(const std::array<std::string, 4>& groups) {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // At most two characters, so the hexadecimal value is a small whole number.
    codes[i] = static_cast<int>(numbers::ParseLeadingNumber("&H" + groups[i]).value_or(0));
  }
  codes[4] = 10;
  Rebuild();
}

void BcdFrame::Rebuild() {
  fr.clear();
  for (int code : codes) fr += static_cast<char>(code);
}

}  // namespace ostrel
