// SPDX-License-Identifier: MIT
#include "tools/drive/value_change_hook.h"

namespace drive {

ValueChangeHook::ValueChangeHook(DWORD process_id) {
  counting_ = this;
  hook_ = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, &Delivered,
                          process_id, 0, WINEVENT_OUTOFCONTEXT);
}

ValueChangeHook::~ValueChangeHook() {
  if (hook_ != nullptr) UnhookWinEvent(hook_);
  counting_ = nullptr;
}

int ValueChangeHook::Count(HWND window) const {
  const auto found = counts_.find(window);
  return found == counts_.end() ? 0 : found->second;
}

std::map<HWND, int> ValueChangeHook::Take() {
  std::map<HWND, int> counts = std::move(counts_);
  counts_.clear();
  return counts;
}

void CALLBACK ValueChangeHook::Delivered(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child,
                                         DWORD, DWORD) {
  if (counting_ != nullptr && object == OBJID_CLIENT && child == CHILDID_SELF) {
    ++counting_->counts_[window];
  }
}

}  // namespace drive
