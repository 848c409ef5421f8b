// SPDX-License-Identifier: MIT
#pragma once
// A small window of our own for the tests of the Windows side, and events that record what ran.
#include "platform/win/windows_api.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/actions.h"
#include "platform/form.h"
#include "platform/layout.h"
#include "platform/win/loop/busy_wait.h"

namespace platform_test {

// Supplies one fixed table of controls, a recorder of form events, and helpers that click a
// control, empty the message queue and read a window's text. The ids below tie these together: the
// table gives them to its controls, the click helpers send them in WM_COMMAND, and the recorder
// writes them into its log and looks up test bodies by them. A posted click waits in the queue
// until something such as the pump here dispatches it, while a sent click has been handled when
// its helper returns.
enum Id { kText1 = 10, kCaption = 11, kLabel = 12, kGo = 13, kText2 = 14, kStop = 15 };

// Positions are multiples of 30 twips, so that 96 and 144 dpi give whole pixels.
inline const platform::FormLayout& TestLayout() {
  using platform::Align;
  using platform::ControlKind;
  // Built on the first call and shared by later callers, so the reference stays valid between
  // tests. At 96 dpi a pixel is 15 twips and at 144 dpi it is 10, so a height of 330 gives 22 or
  // 33 pixels.
  static const platform::FormLayout layout{"Platform test",
                                           4800,
                                           3600,
                                           {
                                               {"Text1",
                                                kText1,
                                                ControlKind::TextBox,
                                                "alpha",
                                                120,
                                                150,
                                                2400,
                                                330,
                                                Align::Left,
                                                {nullptr, 0, false},
                                                false},
                                               {"Caption",
                                                kCaption,
                                                ControlKind::TextBox,
                                                "Caption",
                                                2640,
                                                150,
                                                1800,
                                                330,
                                                Align::Center,
                                                {"Arial", 12, true},
                                                true},
                                               {"Label1",
                                                kLabel,
                                                ControlKind::Label,
                                                "Label",
                                                120,
                                                600,
                                                1500,
                                                270,
                                                Align::Center,
                                                {"Courier New", 10, false},
                                                false},
                                               {"Go",
                                                kGo,
                                                ControlKind::Button,
                                                "Go",
                                                120,
                                                990,
                                                1200,
                                                420,
                                                Align::Left,
                                                {"Arial", 12, true},
                                                false},
                                               {"Text2",
                                                kText2,
                                                ControlKind::TextBox,
                                                "",
                                                1440,
                                                990,
                                                1800,
                                                330,
                                                Align::Center,
                                                {nullptr, 0, false},
                                                false},
                                               {"Stop",
                                                kStop,
                                                ControlKind::Button,
                                                "Stop",
                                                3360,
                                                990,
                                                1200,
                                                420,
                                                Align::Left,
                                                {nullptr, 0, false},
                                                false},
                                           }};
  return layout;
}

// The test table with its label standing for Text2, as the programs' labels stand for theirs.
inline platform::FormLayout CaptionedLayout() {
  // A copy, because the table behind TestLayout is const and shared.
  platform::FormLayout layout = TestLayout();
  // Index 2 is Label1, so this depends on the order of the table; the string must match the name
  // of the Text2 entry.
  layout.controls[2].captions = "Text2";
  return layout;
}

// Records the handlers that ran, each as "click 13" or "close"; a test can give any of them a
// body that runs in the middle (between "begin" and "end" when bodies are set).
class RecordingEvents : public platform::FormEvents {
 public:
  // Entries stand in the order they were written, so nested handlers show between the begin and
  // end of the outer one.
  std::vector<std::string> log;
  // Keyed by control id; a missing or empty entry means the click is only logged.
  std::map<int, std::function<void()>> on_click;
  std::function<void()> on_close;
  int ends_program = 0;  // the control that ends the program, as QUIT does; 0 for none

  // What a click reads of the window as it arrives, as Ostrel's Set Rig reads the typed azimuth;
  // a click with something read logs it after its id ("click 13 90").
  std::function<std::string()> read_at_click;

  bool EndsProgram(int control_id) const override { return control_id == ends_program; }
  platform::Click TakeClick(int control_id) override {
    const std::string input = read_at_click ? read_at_click() : "";
    if (input.empty()) return FormEvents::TakeClick(control_id);
    return {[this, control_id, input] {
              Run("click " + std::to_string(control_id) + " " + input, nullptr);
            },
            input};
  }
  void OnClick(int control_id) override {
    Run("click " + std::to_string(control_id),
        on_click.count(control_id) != 0 ? on_click[control_id] : nullptr);
  }
  void OnCloseRequest() override { Run("close", on_close); }

 private:
  // If the body of click 13 causes a click on 15 that has no body, the log reads "begin click 13",
  // "click 15", "end click 13". A body that throws leaves its begin without an end.
  void Run(const std::string& what, const std::function<void()>& body) {
    if (!body) {
      log.push_back(what);
      return;
    }
    log.push_back("begin " + what);
    body();
    log.push_back("end " + what);
  }
};

// What a modal loop that is not ours does: dispatch whatever is queued.
inline void PumpLikeAModalLoop() {
  MSG message;
  // The null window takes messages for any window of this thread. PeekMessageW does not wait, so
  // the loop ends once the queue is empty, including messages that handlers post meanwhile.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Posts the character messages for key presses, which a later pass picks up.
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// A busy wait with no window of its own: it dispatches the thread's messages, so that a window
// repaints, for the tests' busy retries.
inline void PumpingWait(std::chrono::milliseconds wait) {
  platform::win::BusyWait(nullptr, "").Wait(wait);
}

// The action runner of a test's logger calls made outside a program: one for the test process.
inline platform::ActionRunner& TestActions() {
  static platform::ActionRunner actions;
  return actions;
}

// Returns before the handler runs, so the click can arrive inside a later message loop.
inline void PostClick(HWND form, int control_id) {
  PostMessageW(form, WM_COMMAND, MAKEWPARAM(control_id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(form, control_id)));
}

inline void SendClick(HWND form, int control_id) {
  // For a form of the calling thread this calls the window procedure directly, past the queue. As
  // with a real button, the low word holds the id, the high word the notification, and lParam the
  // control's handle.
  SendMessageW(form, WM_COMMAND, MAKEWPARAM(control_id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(form, control_id)));
}

inline std::wstring TextOf(HWND window) {
  // Zeroed, so a failed read gives an empty string. Texts over 255 characters are cut to leave
  // room for the terminator.
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

}  // namespace platform_test
