// SPDX-License-Identifier: MIT
#pragma once
// The window's side of a busy wait. While the program waits for a busy logger the window repaints,
// its keys work as when idle (Tab, Shift+Tab, Space), and QUIT or the close box ends the program
// at once; every other click is held by the handler gate and runs in the loop's next yield, so
// no handler runs inside another. After a patience it asks the operator Retry or Cancel.
#include "platform/win/windows_api.h"

#include <chrono>
#include <string>

namespace platform::win {

class BusyWindow {
 public:
  explicit BusyWindow(std::string program) : program_(std::move(program)) {}

  // Until then the waits only repaint, as before the window exists.
  void Attach(HWND window) { window_ = window; }

  void Wait(std::chrono::milliseconds wait);
  // A Retry and Cancel box owned by the window; true for Retry.
  bool AskRetry(const std::string& text);

 private:
  std::string program_;
  HWND window_ = nullptr;
};

// A wait that only dispatches the thread's messages, so that a window repaints: the wait before a
// window exists, and the tests'.
void PumpingWait(std::chrono::milliseconds wait);

}  // namespace platform::win
