// SPDX-License-Identifier: MIT
#pragma once
// A text box that tells a screen reader its caption: the classic edit control takes its name only
// from a label just before it in z-order, which the window's tab order does not allow here.
#include "platform/win/windows_api.h"

#include <string>

namespace platform::win {

// From now until the box is destroyed, its accessible object (OBJID_CLIENT) carries `name`.
// When the system's accessibility library cannot be had, the box answers as it always did.
void NameBoxForScreenReaders(HWND box, const std::wstring& name);

}  // namespace platform::win
