// SPDX-License-Identifier: MIT
#include "platform/win/busy_window.h"

#include <algorithm>
#include <optional>

#include "platform/win/text_convert.h"

namespace platform::win {

void BusyWindow::Wait(std::chrono::milliseconds wait) {
  std::optional<HandlerGate::WaitScope> scope;
  if (gate_ != nullptr) scope.emplace(*gate_);
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(std::max<long long>(
                                                 0, static_cast<long long>(wait.count())));
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // Not ours to take: it goes back for the program's own loop, and the wait sleeps out.
        PostQuitMessage(static_cast<int>(message.wParam));
        const ULONGLONG now = GetTickCount64();
        if (now < until) Sleep(static_cast<DWORD>(until - now));
        return;
      }
      if (window_ != nullptr && IsWindow(window_) && IsDialogMessageW(window_, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= until) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
  }
}

bool BusyWindow::AskRetry(const std::string& text) {
  std::optional<HandlerGate::WaitScope> scope;
  if (gate_ != nullptr) scope.emplace(*gate_);
  HWND owner = window_ != nullptr && IsWindow(window_) ? window_ : nullptr;
  return MessageBoxW(owner, Widen(text).c_str(), Widen(program_).c_str(),
                     MB_RETRYCANCEL | MB_ICONWARNING | MB_SETFOREGROUND) == IDRETRY;
}

}  // namespace platform::win
