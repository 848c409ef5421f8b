// SPDX-License-Identifier: MIT
#include "platform/win/automation/busy_window.h"

#include "platform/win/text_convert.h"
#include "platform/win/loop/wait_deadline.h"

namespace platform::win {

void BusyWindow::Wait(std::chrono::milliseconds wait) {
  const WaitDeadline deadline(wait);
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // Not ours to take: it goes back for the program's own loop, and the wait sleeps out.
        PostQuitMessage(static_cast<int>(message.wParam));
        if (const DWORD left = deadline.Left()) Sleep(left);
        return;
      }
      if (window_ != nullptr && IsWindow(window_) && IsDialogMessageW(window_, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const DWORD left = deadline.Left();
    if (left == 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT);
  }
}

bool BusyWindow::AskRetry(const std::string& text) {
  HWND owner = window_ != nullptr && IsWindow(window_) ? window_ : nullptr;
  return MessageBoxW(owner, Widen(text).c_str(), Widen(program_).c_str(),
                     MB_RETRYCANCEL | MB_ICONWARNING | MB_SETFOREGROUND) == IDRETRY;
}

void PumpingWait(std::chrono::milliseconds wait) { BusyWindow(std::string()).Wait(wait); }

}  // namespace platform::win
