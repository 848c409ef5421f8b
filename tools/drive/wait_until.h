// SPDX-License-Identifier: MIT
#pragma once
// Waiting on a fact with a deadline, never a fixed sleep and hope.
#include <chrono>
#include <functional>

namespace drive {

// How long a driver waits for something the programs are bound to do. Generous, because a
// loaded two-core machine under Wine may take seconds for what takes milliseconds here; a wait
// that succeeds ends as soon as its condition holds, so only a failing wait ever lasts this long.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(60);

// True when the condition held before the deadline passed.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = kPatience);

}  // namespace drive
