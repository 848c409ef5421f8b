// SPDX-License-Identifier: MIT
// Vantic's Windows entry point: loading the window is how the program starts.
#include "platform/win/windows_api.h"

#include <memory>

#include "platform/win/program/program_main.h"
#include "vantic/vantic_form.h"
#include "vantic/vantic_layout.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return platform::win::RunWindowsProgram(
      instance, vantic::VanticLayout(), "Vantic",
      [](platform::Form& form, platform::LoopHost& host, platform::Automation& automation,
         platform::ActionRunner& actions) {
        return std::make_unique<vantic::VanticForm>(form, host, automation, actions);
      });
}
