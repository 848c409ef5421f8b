// SPDX-License-Identifier: MIT
#pragma once
// A program's controls as a screen reader reads them from its own process: each control's
// object through AccessibleObjectFromWindow (the program's answer to WM_GETOBJECT, or the
// system's), then its name, value, role and state, each a call into that object.
#include <windows.h>

#include <string>
#include <vector>

namespace drive {

// What a screen reader learns of one control.
struct AccessibleReading {
  HRESULT found = E_FAIL;
  long role = 0;
  long state = 0;
  std::string name, value;
};

// As a screen reader asks: the window's own answer to WM_GETOBJECT, or the system's object.
AccessibleReading ReadAccessible(HWND control);
// The system's standard object of the control, made here without asking the program: what a
// screen reader would read had the program no answer of its own.
AccessibleReading ReadStandard(HWND control);

// The window's controls from the top of the z-order down, which is also the order they were
// made in: the tab order, the labels last.
std::vector<HWND> ControlsInZOrder(HWND window);

}  // namespace drive
