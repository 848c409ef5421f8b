// SPDX-License-Identifier: MIT
#pragma once
// The five-byte frame built from the seven-digit form of each reading: four packed-BCD bytes,
// least significant digit pair first, then 10. Nothing sends it; ReSend rebuilds it.
#include <array>
#include <string>

namespace ostrel {

struct BcdFrame {
  std::array<int, 5> codes{};  // c1 to c5; all 0 before the first reading
  std::string fr;              // the five characters

  // From the digit groups f1 to f4 (each read as hexadecimal, so two decimal digits make a byte).
  void Build(const std::array<std::string, 4>& groups);
  // Rebuilds the characters from the stored codes.
  void Rebuild();
};

}  // namespace ostrel
