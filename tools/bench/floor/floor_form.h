// SPDX-License-Identifier: MIT
#pragma once
// A program's window made from its layout table the plainest way: the frame at the layout's
// size, each control with the class, styles, place and font the program gives it, each font
// made once, and each captioned box named for screen readers with the programs' own piece. The
// floors build the windows the program builds, so that what the two are compared on is the
// work around them.
#include <windows.h>

#include "platform/layout.h"

namespace floor_program {

struct FormWindow {
  HWND frame;           // not yet shown
  HWND first_tab_stop;  // where the program puts the focus when it shows the window
};

// The frame of class `class_name`, already registered, with the layout's controls in it. The
// fonts live as long as the process.
FormWindow MakeFormWindow(HINSTANCE instance, const wchar_t* class_name, const wchar_t* caption,
                          const platform::FormLayout& layout);

}  // namespace floor_program
