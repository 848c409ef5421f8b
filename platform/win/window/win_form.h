// SPDX-License-Identifier: MIT
#pragma once
// The program's window, built from its layout table.
#include "platform/win/windows_api.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/form.h"
#include "platform/layout.h"
#include "platform/win/window/form_fonts.h"
#include "platform/win/window/handler_gate.h"
#include "platform/win/accessibility/value_change.h"

namespace platform::win {

class WinForm : public Form {
 public:
  // What happens to a handler's failure. The program passes one that reports it and ends the
  // process; left empty, the form does that itself with its caption as the program's name.
  using FailureHandler = std::function<void(HWND owner, const std::string& message)>;

  // dpi 0 means the screen's. Throws std::invalid_argument for a table that uses id 1 or 2, an id
  // that does not fit a command, the same id twice, or a caption of no text box in the table;
  // Failure when Windows refuses a window.
  WinForm(const FormLayout& layout, FormEvents& events, HINSTANCE instance, int dpi = 0,
          FailureHandler on_handler_failure = {});
  ~WinForm() override;
  WinForm(const WinForm&) = delete;
  WinForm& operator=(const WinForm&) = delete;

  void Show() override;
  // Both throw Failure for an id the window does not have (or once it is closed). SetText leaves
  // a box that already holds the text alone, so that a screen reader hears only real changes.
  void SetText(int control_id, const std::string& text) override;
  std::string GetText(int control_id) override;
  void ShowMessage(const std::string& text) override;
  void Close() override;
  std::string DecimalSeparator() override;

  // Null once the window is destroyed.
  HWND Handle() const { return hwnd_; }
  // Where the yield reports the span of its pump and runs the deferred clicks.
  HandlerGate& Gate() { return gate_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void CreateFrame(const FormLayout& layout, HINSTANCE instance);
  void CreateControl(const ControlSpec& item, HINSTANCE instance);
  void NameCaptionedBoxes(const FormLayout& layout);
  HWND Control(int control_id) const;
  bool IsButton(int control_id) const;
  bool IsCaptionBox(HWND control) const;
  void ReportHandlerFailure(const std::string& message);

  std::wstring caption_;
  int dpi_;
  FailureHandler on_handler_failure_;
  FormFonts fonts_;
  HandlerGate gate_;
  ValueChangeAnnouncer announcer_;
  HWND hwnd_ = nullptr;
  HWND first_tab_stop_ = nullptr;
  HWND saved_focus_ = nullptr;
  std::vector<int> button_ids_;
  std::vector<HWND> caption_boxes_;
  std::vector<std::pair<int, HWND>> controls_;  // by id, as made; emptied with the window
};

}  // namespace platform::win
