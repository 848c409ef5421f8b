// SPDX-License-Identifier: MIT
#include "platform/win/program/program_main.h"

#include <exception>
#include <memory>
#include <string>

#include "platform/win/automation/busy_retry.h"
#include "platform/win/automation/call_wait_filter.h"
#include "platform/win/automation/win_automation.h"
#include "platform/win/loop/busy_wait.h"
#include "platform/win/loop/win_loop_host.h"
#include "platform/win/process/dll_search.h"
#include "platform/win/process/failure_report.h"
#include "platform/win/program/click_relay.h"
#include "platform/win/scoped_win.h"
#include "platform/win/system_text.h"
#include "platform/win/window/win_form.h"

namespace platform::win {

namespace {

// Runs the body; whatever escapes it is reported with the owner given, which the caller keeps
// alive, with everything else the body's clicks could reach, until the process has ended.
template <class Body>
void ReportingFailures(HWND owner, const std::string& name, const Body& body) {
  try {
    body();
  } catch (const std::exception& e) {
    ReportFailureAndExit(owner, name, FailureText(e));
  } catch (...) {
    ReportFailureAndExit(owner, name, kUnexpectedFailure);
  }
}

}  // namespace

int RunWindowsProgram(HINSTANCE instance, const FormLayout& layout, const char* program_name,
                      const MakeProgram& make_program) {
  KeepDllSearchToSystemFolder();
  const std::string name = program_name != nullptr ? program_name : "";
  // Held for the thread's life, though the process normally ends inside the loop.
  const ScopedComApartment com;
  if (FAILED(com.Result())) {
    ReportFailureAndExit(nullptr, name,
                         "Restart Windows, then start " + name +
                             " again. COM could not be started: " +
                             SystemTextAndCode(static_cast<unsigned long>(com.Result())));
  }
  ActionRunner actions;
  ClickRelay relay(actions, layout);
  ReportingFailures(nullptr, name, [&] {
    WinForm form(layout, relay, instance, 0, [&name](HWND window, const std::string& message) {
      ReportFailureAndExit(window, name, message);
    });
    // While a call to the logger is out, the window's own messages are answered (QUIT among them).
    CallWaitFilter call_wait(form.Handle());
    const ScopedCallWaitFilter call_wait_registered(call_wait);
    BusyWait busy(form.Handle(), name);
    BusyRetry retry(
        BusySchedule{}, SteadyNow, [&busy](std::chrono::milliseconds wait) { busy.Wait(wait); },
        [&busy](const std::string& text) { return busy.AskRetry(text); }, actions);
    WinAutomation automation(name, &retry);
    WinLoopHost loop(form);
    std::unique_ptr<WindowProgram> program;
    ReportingFailures(form.Handle(), name, [&] {
      program = make_program(form, loop, automation, actions);
      relay.Attach(*program);
      StartProgram(*program, actions, loop);
    });
  });
  return 0;  // never reached: the loop ends only by ending the process
}

}  // namespace platform::win
