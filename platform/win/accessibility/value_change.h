// SPDX-License-Identifier: MIT
#pragma once
// Writes a box's text and tells screen readers, once, that its value changed. Windows' own edit
// control raises EVENT_OBJECT_VALUECHANGE for such a write and Wine 8's does not. The first write
// through each window procedure is watched by a hook of the program's own thread, which sees
// whether the box raised the event; from then on boxes of that procedure are written without the
// hook, and the program raises the event itself wherever the procedure does not.
//
// Why not keep the hook: under Wine every NotifyWinEvent of a thread that holds an event hook
// asks the server for the hooks that want it, and one the hook takes costs two more calls, so a
// hook held for the window's life put three server calls into every write of a box.
#include "platform/win/windows_api.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::win {

class ValueChangeAnnouncer {
 public:
  ValueChangeAnnouncer() = default;
  ValueChangeAnnouncer(const ValueChangeAnnouncer&) = delete;
  ValueChangeAnnouncer& operator=(const ValueChangeAnnouncer&) = delete;

  // Sets the box's text; the same text again is no write and no event.
  void Write(HWND box, const std::wstring& text);

 private:
  struct Learned {
    WNDPROC procedure;
    bool raises;  // the procedure raises the event itself for WM_SETTEXT
  };

  // Writes with the hook held; whether the box raised the event, or nothing when no hook could
  // be had.
  std::optional<bool> WriteWatched(HWND box, const std::wstring& text);
  static void CALLBACK Seen(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                            DWORD thread, DWORD time);

  std::vector<Learned> learned_;
  HWND writing_ = nullptr;
  bool box_announced_ = false;
};

// The box's whole text.
std::wstring BoxText(HWND box);

}  // namespace platform::win
