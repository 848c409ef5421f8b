// SPDX-License-Identifier: MIT
#pragma once
// The poll loop's sleep, during which the window still answers other programs.
//
// A screen reader asks a box for its object with a sent WM_GETOBJECT and then calls into that
// object through COM, whose calls into this thread arrive as messages posted to COM's own hidden
// window; another program may send WM_GETTEXT, or uncover the window. The sleep answers these as
// they come. What the operator does -- clicks, keys, the close box -- and everything else posted
// to the program's own windows stays queued for the next yield, so no handler runs here: a click
// that another program sends while the loop sleeps is remembered by the handler gate for the
// yield, as when COM's modal loop dispatches one.
#include "platform/win/windows_api.h"

namespace platform::win {

class AnsweringSleep {
 public:
  // Returns once `milliseconds` have passed since the call, never sooner, however much it
  // answered meanwhile.
  void SleepFor(unsigned milliseconds);

 private:
  void AnswerPending();
  HWND ApartmentWindow();

  HWND apartment_ = nullptr;  // COM's hidden window on this thread, once seen
};

}  // namespace platform::win
