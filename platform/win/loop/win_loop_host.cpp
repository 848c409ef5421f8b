// SPDX-License-Identifier: MIT
#include "platform/win/loop/win_loop_host.h"

#include "platform/win/loop/message_pump.h"
#include "platform/win/windows_api.h"

namespace platform::win {

void WinLoopHost::Yield() {
  {
    HandlerGate::PumpScope pump(form_.Gate());
    PumpMessages(form_.Handle());
  }
  form_.Gate().RunDeferred();
}

std::uint64_t WinLoopHost::Milliseconds() { return GetTickCount64(); }

void WinLoopHost::EndProcess(int exit_code) { ExitProcess(static_cast<UINT>(exit_code)); }

}  // namespace platform::win
