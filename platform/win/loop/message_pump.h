// SPDX-License-Identifier: MIT
#pragma once
// The program's one message pump, and the waits that use it.
//
// The program has one thread and waits in these places. In none but the yield does a handler run:
// a click that arrives elsewhere is held by the handler gate (window/handler_gate.h) and runs at
// the end of the loop's next yield, in the order it came. QUIT and the close box are the
// exception: they run at once wherever they arrive (the last column), since they only close the
// file and the window and end the process.
//
// clang-format off
// | wait                       | where           | what it answers                    | handlers |
// |----------------------------|-----------------|------------------------------------|----------|
// | the loop's yield, each     | WinLoopHost::   | every message of the thread        | the held |
// | cycle and each retry wait  | Yield           | (PumpMessages), the dialog keys    | clicks   |
// |                            |                 |                                    | at end   |
// | the loop's 250 ms sleep    | AnsweringSleep  | sent messages (a screen reader's   | none     |
// |                            |                 | WM_GETOBJECT, WM_GETTEXT), paint,  |          |
// |                            |                 | COM's calls; the operator's input  |          |
// |                            |                 | stays queued for the yield         |          |
// | COM's wait while a call to | CallWaitFilter::| the window's and its controls'     | QUIT and |
// | the logger is out          | MessagePending  | messages (PumpMessages), the keys  | close    |
// | the wait for a busy logger | BusyWait::Wait  | every message of the thread        | QUIT and |
// |                            |                 | (PumpMessages), the dialog keys    | close    |
// | a message box: Retry or    | the system's own| every message of the thread, the   | QUIT and |
// | Cancel, a message, the     | loop            | box's own keys                     | close    |
// | last report                |                 |                                    |          |
// clang-format on
#include "platform/win/windows_api.h"

namespace platform::win {

// Takes every queued message and hands it on: to the dialog manager of `dialog` when it is one of
// its keys (Tab, Shift+Tab, Space on a button), else translated and dispatched. With `only`, just
// the messages of that window and its controls, for as long as it lives.
void PumpMessages(HWND dialog, HWND only = nullptr);

}  // namespace platform::win
