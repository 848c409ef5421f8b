// SPDX-License-Identifier: MIT
#include "platform/win/accessibility/value_change.h"

#include <algorithm>

namespace platform::win {

namespace {

// The announcer whose watched write is under way on this thread. The hook runs in context, inside
// the box's own NotifyWinEvent, so it can only report to the write that caused it.
thread_local ValueChangeAnnouncer* t_writing = nullptr;

}  // namespace

void ValueChangeAnnouncer::Write(HWND box, const std::wstring& text) {
  if (BoxText(box) == text) return;
  const auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(box, GWLP_WNDPROC));
  auto known = std::find_if(learned_.begin(), learned_.end(),
                            [&](const Learned& l) { return l.procedure == procedure; });
  bool announced = false;
  if (known != learned_.end()) {
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    announced = known->raises;
  } else {
    // Without the hook the program cannot tell, and raises the event itself after this write.
    const std::optional<bool> raised = WriteWatched(box, text);
    if (raised) learned_.push_back({procedure, *raised});
    announced = raised.value_or(false);
  }
  if (!announced) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, box, OBJID_CLIENT, CHILDID_SELF);
}

std::optional<bool> ValueChangeAnnouncer::WriteWatched(HWND box, const std::wstring& text) {
  HWINEVENTHOOK hook = SetWinEventHook(
      EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, GetModuleHandleW(nullptr),
      &ValueChangeAnnouncer::Seen, GetCurrentProcessId(), GetCurrentThreadId(), WINEVENT_INCONTEXT);
  HWND outer_box = writing_;
  const bool outer_announced = box_announced_;
  writing_ = box;
  box_announced_ = false;
  ValueChangeAnnouncer* outer = t_writing;
  t_writing = this;
  SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  t_writing = outer;
  const bool announced = box_announced_;
  writing_ = outer_box;
  box_announced_ = outer_announced;
  if (hook == nullptr) return std::nullopt;
  UnhookWinEvent(hook);
  return announced;
}

void CALLBACK ValueChangeAnnouncer::Seen(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG,
                                         DWORD, DWORD) {
  ValueChangeAnnouncer* announcer = t_writing;
  if (announcer != nullptr && window == announcer->writing_ && object == OBJID_CLIENT) {
    announcer->box_announced_ = true;
  }
}

std::wstring BoxText(HWND box) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
  const int length = GetWindowTextW(box, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return text;
}

}  // namespace platform::win
