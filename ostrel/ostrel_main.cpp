// SPDX-License-Identifier: MIT
// Ostrel's Windows entry point: loading the window is how the program starts.
#include "platform/win/windows_api.h"

#include <memory>

#include "ostrel/ostrel_form.h"
#include "ostrel/ostrel_layout.h"
#include "platform/win/program/program_main.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return platform::win::RunWindowsProgram(
      instance, ostrel::OstrelLayout(), "Ostrel",
      [](platform::Form& form, platform::LoopHost& host, platform::Automation& automation,
         platform::ActionRunner& actions) {
        return std::make_unique<ostrel::OstrelForm>(form, host, automation, actions);
      });
}
