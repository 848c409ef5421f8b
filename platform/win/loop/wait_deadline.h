// SPDX-License-Identifier: MIT
#pragma once
// The end of a wait that wakes for messages on its way: what is left of it, in the milliseconds
// MsgWaitForMultipleObjects takes. Rounded up, so that a wait that wakes early by the timer's
// grain only waits again, and the whole never ends before its time.
#include "platform/win/windows_api.h"

#include <algorithm>
#include <chrono>

namespace platform::win {

class WaitDeadline {
 public:
  // A negative length has passed at once.
  explicit WaitDeadline(std::chrono::milliseconds from_now)
      : end_(Clock::now() + std::max(from_now, std::chrono::milliseconds(0))) {}

  // 0 once the deadline has passed.
  DWORD Left() const {
    const Clock::time_point now = Clock::now();
    if (now >= end_) return 0;
    return static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(end_ - now).count());
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point end_;
};

}  // namespace platform::win
