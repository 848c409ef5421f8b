// SPDX-License-Identifier: MIT
#pragma once
// The stand-in's message filter: how a logger with a dialog open turns away every incoming call
// while its busy spell lasts. Outside a spell it takes every call.
#include <windows.h>
#include <ole2.h>

#include "tools/standin/station.h"

namespace standin {

class BusyFilter : public IMessageFilter {
 public:
  explicit BusyFilter(Station& station) : station_(station) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives as long as the server
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD call_type, HTASK caller, DWORD tick_count,
                                             LPINTERFACEINFO info) override;
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK callee, DWORD tick_count,
                                            DWORD reject_type) override;
  DWORD STDMETHODCALLTYPE MessagePending(HTASK callee, DWORD tick_count,
                                         DWORD pending_type) override;

 private:
  Station& station_;
};

}  // namespace standin
