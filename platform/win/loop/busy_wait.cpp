// SPDX-License-Identifier: MIT
#include "platform/win/loop/busy_wait.h"

#include "platform/win/loop/message_pump.h"
#include "platform/win/loop/wait_deadline.h"
#include "platform/win/text_convert.h"

namespace platform::win {

void BusyWait::Wait(std::chrono::milliseconds wait) {
  const WaitDeadline deadline(wait);
  for (;;) {
    PumpMessages(window_);
    const DWORD left = deadline.Left();
    if (left == 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT);
  }
}

bool BusyWait::AskRetry(const std::string& text) {
  HWND owner = window_ != nullptr && IsWindow(window_) ? window_ : nullptr;
  return MessageBoxW(owner, Widen(text).c_str(), Widen(program_).c_str(),
                     MB_RETRYCANCEL | MB_ICONWARNING | MB_SETFOREGROUND) == IDRETRY;
}

}  // namespace platform::win
