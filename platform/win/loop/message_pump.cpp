// SPDX-License-Identifier: MIT
#include "platform/win/loop/message_pump.h"

namespace platform::win {

void PumpMessages(HWND dialog, HWND only) {
  MSG message;
  while ((only == nullptr || IsWindow(only)) && PeekMessageW(&message, only, 0, 0, PM_REMOVE)) {
    if (dialog != nullptr && IsWindow(dialog) && IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace platform::win
