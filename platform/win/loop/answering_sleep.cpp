// SPDX-License-Identifier: MIT
#include "platform/win/loop/answering_sleep.h"

#include <chrono>

#include "platform/win/loop/wait_deadline.h"

namespace platform::win {

namespace {

// What wakes the sleep: a message sent to one of the thread's windows, a window to repaint, a
// message posted to any of them (COM's calls among them).
constexpr DWORD kWakeFor = QS_SENDMESSAGE | QS_PAINT | QS_POSTMESSAGE;

}  // namespace

void AnsweringSleep::SleepFor(unsigned milliseconds) {
  const WaitDeadline deadline{std::chrono::milliseconds(milliseconds)};
  // The first wait also sees what is already queued; later ones only what arrives after the last
  // look, or the form's queued clicks would wake every wait at once.
  DWORD flags = MWMO_INPUTAVAILABLE;
  for (;;) {
    const DWORD left = deadline.Left();
    if (left == 0) return;
    const DWORD woke = MsgWaitForMultipleObjectsEx(0, nullptr, left, kWakeFor, flags);
    flags = 0;
    if (woke == WAIT_OBJECT_0) {
      AnswerPending();
    } else if (woke == WAIT_FAILED) {
      ::Sleep(left);  // keeps the length rather than spinning
    }
  }
}

void AnsweringSleep::AnswerPending() {
  MSG message;
  // Sent messages are answered inside PeekMessage itself. Looking at the posted ones without
  // taking any also marks them seen, so that the next wait is for new ones only.
  if (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE)) {
    if (HWND apartment = ApartmentWindow()) {
      while (PeekMessageW(&message, apartment, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) {
        DispatchMessageW(&message);
      }
    }
  }
  while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE | PM_QS_PAINT)) {
    DispatchMessageW(&message);
  }
}

// COM makes its window when the thread first serves an object (a box's accessible object, say),
// so it is looked for until found; only when something is posted, so an idle sleep costs nothing.
HWND AnsweringSleep::ApartmentWindow() {
  const DWORD thread = GetCurrentThreadId();
  if (apartment_ != nullptr && GetWindowThreadProcessId(apartment_, nullptr) == thread) {
    return apartment_;
  }
  apartment_ = nullptr;
  for (HWND window = nullptr;
       (window = FindWindowExW(HWND_MESSAGE, window, L"OleMainThreadWndClass", nullptr));) {
    if (GetWindowThreadProcessId(window, nullptr) == thread) {
      apartment_ = window;
      break;
    }
  }
  return apartment_;
}

}  // namespace platform::win
