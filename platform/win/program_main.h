// SPDX-License-Identifier: MIT
#pragma once
// The common body of both programs' WinMain:
//
//   int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
//     return platform::win::RunWindowsProgram(
//         instance, vantic::VanticLayout(), "Vantic",
//         [](platform::Form& form, platform::LoopHost& host, platform::Automation& automation) {
//           return std::make_unique<vantic::VanticForm>(form, host, automation);
//         });
//   }
//
// The factory returns a std::unique_ptr to the program's logic: a platform::FormEvents with a
// `void Load()` that runs the start-up steps -- showing the window among them -- and then the
// endless poll loop. Whatever failure escapes the factory, Load or a handler is reported in a
// message box titled with the program's name, and the process ends with exit code 1.
#include "platform/win/windows_api.h"

#include <functional>
#include <memory>
#include <utility>

#include "platform/automation.h"
#include "platform/form.h"
#include "platform/layout.h"
#include "platform/loop_host.h"

namespace platform::win {

// The program's logic as the entry point sees it.
class RunningProgram {
 public:
  virtual ~RunningProgram() = default;
  virtual FormEvents& Events() = 0;
  virtual void Load() = 0;
};

using ProgramFactory =
    std::function<std::unique_ptr<RunningProgram>(Form&, LoopHost&, Automation&)>;

// Joins a single-threaded COM apartment, builds the window at the screen's DPI, the loop's host
// and the automation, then the program, and runs its Load.
int RunWindowsProgram(HINSTANCE instance, const FormLayout& layout, const char* program_name,
                      const ProgramFactory& factory);

namespace detail {

template <class Logic>
class ProgramHolder : public RunningProgram {
 public:
  explicit ProgramHolder(std::unique_ptr<Logic> logic) : logic_(std::move(logic)) {}
  FormEvents& Events() override { return *logic_; }
  void Load() override { logic_->Load(); }

 private:
  std::unique_ptr<Logic> logic_;
};

}  // namespace detail

// The same for a factory that returns std::unique_ptr<Logic> of the program's own type.
template <class Factory>
int RunWindowsProgram(HINSTANCE instance, const FormLayout& layout, const char* program_name,
                      Factory make_logic) {
  return RunWindowsProgram(
      instance, layout, program_name,
      ProgramFactory([make_logic = std::move(make_logic)](
                         Form& form, LoopHost& host,
                         Automation& automation) -> std::unique_ptr<RunningProgram> {
        auto logic = make_logic(form, host, automation);
        using Logic = typename decltype(logic)::element_type;
        return std::make_unique<detail::ProgramHolder<Logic>>(std::move(logic));
      }));
}

}  // namespace platform::win
