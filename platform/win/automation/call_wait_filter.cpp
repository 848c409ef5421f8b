// SPDX-License-Identifier: MIT
#include "platform/win/automation/call_wait_filter.h"

#include <ole2.h>

#include "platform/win/loop/message_pump.h"

namespace platform::win {

HRESULT STDMETHODCALLTYPE CallWaitFilter::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMessageFilter)) {
    *object = static_cast<IMessageFilter*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

DWORD STDMETHODCALLTYPE CallWaitFilter::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) {
  return SERVERCALL_ISHANDLED;
}

// Cancel: the refused call comes back with its busy code at once.
DWORD STDMETHODCALLTYPE CallWaitFilter::RetryRejectedCall(HTASK, DWORD, DWORD) {
  return static_cast<DWORD>(-1);
}

DWORD STDMETHODCALLTYPE CallWaitFilter::MessagePending(HTASK, DWORD, DWORD) {
  if (window_ == nullptr || !IsWindow(window_)) return PENDINGMSG_WAITDEFPROCESS;
  // The window's messages and its controls': posted clicks and closes, keys and the mouse. A
  // click that is not QUIT only reaches the handler gate, which holds it.
  PumpMessages(window_, window_);
  return PENDINGMSG_WAITNOPROCESS;
}

ScopedCallWaitFilter::ScopedCallWaitFilter(CallWaitFilter& filter) {
  registered_ = SUCCEEDED(CoRegisterMessageFilter(&filter, &before_));
}

ScopedCallWaitFilter::~ScopedCallWaitFilter() {
  if (!registered_) return;
  IMessageFilter* ours = nullptr;
  CoRegisterMessageFilter(before_, &ours);
  if (before_ != nullptr) before_->Release();
}

}  // namespace platform::win
