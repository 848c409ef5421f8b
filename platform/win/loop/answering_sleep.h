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
//
// COM's window on this thread is found by its class name, "OleMainThreadWndClass": Windows gives
// no call that hands it out, and the name is the one Windows and Wine both give it. The documented
// ways round it do not serve here: PeekMessage for every window would take the operator's clicks
// and keys too, which must wait for the yield; CoWaitForMultipleHandles finds COM's window itself,
// but it dispatches through the program's message filter, which answers the window's own messages
// as a wait for the logger must (call_wait_filter.h), so a key would move the focus in the sleep.
// Should the name ever not be found, the sleep still answers sent messages (a screen reader's
// WM_GETOBJECT, WM_GETTEXT) at once, and only COM's posted calls wait for the next yield.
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
