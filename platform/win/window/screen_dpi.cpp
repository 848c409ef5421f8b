// SPDX-License-Identifier: MIT
#include "platform/win/window/screen_dpi.h"

#include "platform/win/scoped_win.h"

namespace platform::win {

int ScreenDpi() {
  const ScopedScreenDC screen(GetDC(nullptr));
  const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
  return dpi > 0 ? dpi : 96;
}

}  // namespace platform::win
