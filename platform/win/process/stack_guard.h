// SPDX-License-Identifier: MIT
#pragma once
// The stack guard's two choices, open to its probe so that each path can be seen: a program
// seeds its guard with the processor's random numbers where it has them and ends a failed check
// through the system's fast fail where it has one.
#include <cstdint>

namespace platform::win {

struct StackGuardSeed {
  std::uintptr_t guard;
  // How many 32-bit words of the processor's random numbers went into it (0: none offered).
  int hardware_words;
};

// A new guard; with use_hardware false, from the fallback inputs alone.
StackGuardSeed MakeStackGuard(bool use_hardware);

// Ends the process after a failed check; with allow_fast_fail false, as on a system without
// fast fail.
[[noreturn]] void EndAfterFailedStackCheck(bool allow_fast_fail);

}  // namespace platform::win
