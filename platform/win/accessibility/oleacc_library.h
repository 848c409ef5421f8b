// SPDX-License-Identifier: MIT
#pragma once
// The system's accessibility library (oleacc.dll), loaded when a screen reader first asks a
// window for its accessible object. The programs do not import it: their static imports are
// all DLLs that Windows itself keeps, and this one is taken from the system folder only.
#include "platform/win/windows_api.h"
#include <ole2.h>
#include <oleacc.h>

namespace platform::win {

struct OleaccLibrary {
  HRESULT(STDAPICALLTYPE* create_std_accessible_object)(HWND, LONG, REFIID, void**);
  LRESULT(STDAPICALLTYPE* lresult_from_object)(REFIID, WPARAM, LPUNKNOWN);
};

// Loaded on the first call, once; nullptr when the system has no usable oleacc.dll.
const OleaccLibrary* Oleacc();

}  // namespace platform::win
