// Vantic's Windows entry point: loading the window is how the program starts.
#include "platform/win/windows_api.h"

#include <memory>

#include "bridge/vantic_form.h"
#include "bridge/vantic_layout.h"
#include "platform/win/program_main.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return platform::win::RunWindowsProgram(
      instance, bridge::VanticLayout(), "Vantic",
      [](platform::Form& form, platform::LoopHost& host, platform::Automation& automation) {
        return std::make_unique<bridge::VanticForm>(form, host, automation);
      });
}
