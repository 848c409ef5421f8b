// SPDX-License-Identifier: MIT
#pragma once
// The common body of both programs' WinMain:
//
//   int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
//     return platform::win::RunWindowsProgram(
//         instance, vantic::VanticLayout(), "Vantic",
//         [](platform::Form& form, platform::LoopHost& loop, platform::Automation& automation) {
//           return std::make_unique<vantic::VanticForm>(form, loop, automation);
//         });
//   }
//
// It joins a single-threaded COM apartment, builds the window at the screen's DPI, the loop's host
// and the automation with its wait for a busy logger, then the program, and runs its start-up and
// its loop. Whatever failure escapes is reported in a message box titled with the program's name,
// and the process ends with exit code 1.
#include "platform/win/windows_api.h"

#include <functional>
#include <memory>

#include "platform/automation.h"
#include "platform/form.h"
#include "platform/layout.h"
#include "platform/loop_host.h"

namespace platform::win {

using MakeProgram = std::function<std::unique_ptr<WindowProgram>(Form&, LoopHost&, Automation&)>;

int RunWindowsProgram(HINSTANCE instance, const FormLayout& layout, const char* program_name,
                      const MakeProgram& make_program);

}  // namespace platform::win
