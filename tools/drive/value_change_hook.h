// SPDX-License-Identifier: MIT
#pragma once
// What a screen reader hears of a box's changes: every EVENT_OBJECT_VALUECHANGE that a process
// raises for a window's own client object, counted by window as the hook delivers them (on this
// thread, while it dispatches messages). One hook at a time.
#include <windows.h>

#include <map>

namespace drive {

class ValueChangeHook {
 public:
  explicit ValueChangeHook(DWORD process_id);
  ~ValueChangeHook();
  ValueChangeHook(const ValueChangeHook&) = delete;
  ValueChangeHook& operator=(const ValueChangeHook&) = delete;

  bool Hooked() const { return hook_ != nullptr; }
  // Events delivered so far to `window` since the last Take.
  int Count(HWND window) const;
  // The counts since the last Take, windows without an event left out; starts counting afresh.
  std::map<HWND, int> Take();

 private:
  static void CALLBACK Delivered(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                                 DWORD);

  static inline ValueChangeHook* counting_ = nullptr;
  HWINEVENTHOOK hook_ = nullptr;
  std::map<HWND, int> counts_;
};

}  // namespace drive
