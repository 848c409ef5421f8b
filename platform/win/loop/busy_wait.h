// SPDX-License-Identifier: MIT
#pragma once
// The window's side of a wait for a busy logger. While the program waits, the window repaints, its
// keys work as when idle (Tab, Shift+Tab, Space), and QUIT or the close box ends the program at
// once; every other click is held by the handler gate and runs in the loop's next yield, so no
// handler runs inside another. After a patience it asks the operator Retry or Cancel.
#include "platform/win/windows_api.h"

#include <chrono>
#include <string>

namespace platform::win {

class BusyWait {
 public:
  BusyWait(HWND window, std::string program) : window_(window), program_(std::move(program)) {}

  void Wait(std::chrono::milliseconds wait);
  // A Retry and Cancel box owned by the window; true for Retry.
  bool AskRetry(const std::string& text);

 private:
  HWND window_;
  std::string program_;
};

}  // namespace platform::win
