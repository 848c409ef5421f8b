// SPDX-License-Identifier: MIT
#pragma once
// The window's answers while a call to the logger is out. COM waits for the logger's answer in a
// loop of its own that dispatches only paint and sent messages: a click on QUIT, the close box or
// a key would wait until the logger answers, which a slow logger may not do for a long time. This
// message filter, told by COM that messages are pending, dispatches the window's own messages
// there: QUIT and the close box end the program at once, the keys work, and every other click is
// held by the handler gate in the order it came, to run when the waiting handler is done.
//
// It serves no calls (the programs offer no objects), and a call the logger refuses fails at once
// with the busy code, as with no filter, for BusyRetry to take.
#include "platform/win/windows_api.h"
#include <objidl.h>

namespace platform::win {

class CallWaitFilter : public IMessageFilter {
 public:
  // Without a window (the tests' calls), pending messages are left to COM.
  explicit CallWaitFilter(HWND window) : window_(window) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  // Lives as long as the program's apartment; COM's references do not own it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD call_type, HTASK caller, DWORD tick_count,
                                             LPINTERFACEINFO info) override;
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK callee, DWORD tick_count,
                                            DWORD reject_type) override;
  DWORD STDMETHODCALLTYPE MessagePending(HTASK callee, DWORD tick_count,
                                         DWORD pending_type) override;

 private:
  HWND window_;
};

// Registers the filter for the calling thread's apartment while it lives.
class ScopedCallWaitFilter {
 public:
  explicit ScopedCallWaitFilter(CallWaitFilter& filter);
  ~ScopedCallWaitFilter();
  ScopedCallWaitFilter(const ScopedCallWaitFilter&) = delete;
  ScopedCallWaitFilter& operator=(const ScopedCallWaitFilter&) = delete;

 private:
  IMessageFilter* before_ = nullptr;
  bool registered_ = false;
};

}  // namespace platform::win
