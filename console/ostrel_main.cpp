// Ostrel's Windows entry point: loading the window is how the program starts.
#include "platform/win/windows_api.h"

#include <memory>

#include "console/ostrel_form.h"
#include "console/ostrel_layout.h"
#include "platform/win/program_main.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return platform::win::RunWindowsProgram(
      instance, console::OstrelLayout(), "Ostrel",
      [](platform::Form& form, platform::LoopHost& host, platform::Automation& automation) {
        return std::make_unique<console::OstrelForm>(form, host, automation);
      });
}
