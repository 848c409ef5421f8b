// SPDX-License-Identifier: MIT
#pragma once
// How a program starts on Windows. Each program's WinMain hands over its layout table, its name
// and how to make it, and RunWindowsProgram does the rest, in this order:
//
//   the process: the DLL search kept to the system folder, a single-threaded COM apartment
//   the window:  built from the layout at the screen's DPI (its clicks go through a relay, since
//                the program that takes them is made after it)
//   the waits:   what needs the window's handle (COM's wait while a call is out, the wait for a
//                busy logger), the loop's host, the automation with its busy retry
//   the program: made over the window, the host, the automation and the action runner
//   the start:   platform::StartProgram, as the tests start a program: the start-up, then the loop
//
// Whatever failure escapes is reported in a message box titled with the program's name, and the
// process ends with exit code 1.
#include "platform/win/windows_api.h"

#include <functional>
#include <memory>

#include "platform/actions.h"
#include "platform/automation.h"
#include "platform/form.h"
#include "platform/layout.h"
#include "platform/loop_host.h"

namespace platform::win {

using MakeProgram =
    std::function<std::unique_ptr<WindowProgram>(Form&, LoopHost&, Automation&, ActionRunner&)>;

int RunWindowsProgram(HINSTANCE instance, const FormLayout& layout, const char* program_name,
                      const MakeProgram& make_program);

}  // namespace platform::win
