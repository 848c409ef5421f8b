// SPDX-License-Identifier: MIT
#include "platform/win/program/program_main.h"

#include <exception>
#include <memory>
#include <string>

#include "platform/win/automation/busy_retry.h"
#include "platform/win/automation/busy_window.h"
#include "platform/win/automation/call_wait_filter.h"
#include "platform/win/process/dll_search.h"
#include "platform/win/process/failure_report.h"
#include "platform/win/scoped_win.h"
#include "platform/win/system_text.h"
#include "platform/win/automation/win_automation.h"
#include "platform/win/window/win_form.h"
#include "platform/win/loop/win_loop_host.h"

namespace platform::win {

namespace {

// The window needs its events before the program exists: they are passed on once it does.
// Nothing can click before the start-up shows the window. Each click is an action of its own for
// a busy logger, named by its button's caption: a patience of its own, and the operator's Cancel
// leaves it undone and the program running.
class EventRelay : public FormEvents {
 public:
  EventRelay(BusyRetry& retry, const FormLayout& layout) : retry_(retry), layout_(layout) {}
  void Attach(FormEvents* target) { target_ = target; }
  void OnClick(int control_id) override {
    if (const auto action = TakeClick(control_id)) action();
  }
  std::function<void()> TakeClick(int control_id) override {
    if (target_ == nullptr) return nullptr;
    std::function<void()> action = target_->TakeClick(control_id);
    if (!action) return action;
    return [this, action = std::move(action), name = ButtonName(control_id)] {
      const BusyRetry::ActionScope scope(retry_, BusyAction::Click, name);
      try {
        action();
      } catch (const BusyCancelled&) {
      }
    };
  }
  void OnCloseRequest() override {
    if (target_ != nullptr) target_->OnCloseRequest();
  }
  bool EndsProgram(int control_id) const override {
    return target_ != nullptr && target_->EndsProgram(control_id);
  }

 private:
  std::string ButtonName(int control_id) const {
    for (const ControlSpec& control : layout_.controls) {
      if (control.id == control_id && control.text != nullptr) return control.text;
    }
    return "";
  }

  BusyRetry& retry_;
  const FormLayout& layout_;
  FormEvents* target_ = nullptr;
};

}  // namespace

int RunWindowsProgram(HINSTANCE instance, const FormLayout& layout, const char* program_name,
                      const MakeProgram& make_program) {
  KeepDllSearchToSystemFolder();
  const std::string name = program_name != nullptr ? program_name : "";
  // Held for the thread's life, though the process normally ends inside the loop.
  const ScopedComApartment com;
  if (FAILED(com.Result())) {
    ReportFailureAndExit(
        nullptr, name,
        "COM could not be started: " + SystemTextAndCode(static_cast<unsigned long>(com.Result())));
  }
  // While a call to the logger is out, the window's own messages are answered (QUIT among them).
  CallWaitFilter call_wait;
  const ScopedCallWaitFilter call_wait_registered(call_wait);

  // Everything stays alive while a failure is reported, so that the message box has its owner.
  BusyWindow busy_window(name);
  BusyRetry retry(
      BusySchedule{}, SteadyNow,
      [&busy_window](std::chrono::milliseconds wait) { busy_window.Wait(wait); },
      [&busy_window](const std::string& text) { return busy_window.AskRetry(text); });
  EventRelay relay(retry, layout);
  WinAutomation automation(name, &retry);
  std::unique_ptr<WinForm> form;
  std::unique_ptr<WinLoopHost> loop;
  std::unique_ptr<WindowProgram> program;
  try {
    form = std::make_unique<WinForm>(layout, relay, instance, 0,
                                     [&name](HWND window, const std::string& message) {
                                       ReportFailureAndExit(window, name, message);
                                     });
    busy_window.Attach(form->Handle());
    call_wait.Attach(form->Handle());
    loop = std::make_unique<WinLoopHost>(*form);
    program = make_program(*form, *loop, automation);
    relay.Attach(program.get());
    retry.Begin(BusyAction::StartUp);
    program->StartUp();
    // From here on the logger is called by a click, which is an action of its own, or by the
    // loop's push of a reading, which never waits inside a refused call.
    retry.Begin(BusyAction::Push);
    program->RunLoop();
  } catch (const BusyCancelled&) {
    // The operator gave up on a busy logger at start-up: the program did not start.
    ExitProcess(1);
  } catch (const std::exception& e) {
    ReportFailureAndExit(form ? form->Handle() : nullptr, name, FailureText(e));
  } catch (...) {
    ReportFailureAndExit(form ? form->Handle() : nullptr, name,
                         "An unexpected error stopped the program.");
  }
  return 0;  // never reached: the loop ends only by ending the process
}

}  // namespace platform::win
