// SPDX-License-Identifier: MIT
#include "tools/standin/busy_filter.h"

namespace standin {

HRESULT STDMETHODCALLTYPE BusyFilter::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMessageFilter)) {
    *object = static_cast<IMessageFilter*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

DWORD STDMETHODCALLTYPE BusyFilter::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO info) {
  if (station_.TakeFilterRefusal(info != nullptr ? info->iid : IID_NULL)) {
    return SERVERCALL_REJECTED;
  }
  return SERVERCALL_ISHANDLED;
}

// The stand-in calls no one, so it never has a call of its own turned away.
DWORD STDMETHODCALLTYPE BusyFilter::RetryRejectedCall(HTASK, DWORD, DWORD) {
  return static_cast<DWORD>(-1);
}

DWORD STDMETHODCALLTYPE BusyFilter::MessagePending(HTASK, DWORD, DWORD) {
  return PENDINGMSG_WAITDEFPROCESS;
}

}  // namespace standin
