// SPDX-License-Identifier: MIT
#pragma once
// The program's window as its handlers see it. Controls are named by their ids in the layout
// table; the Windows side builds the real window from that table.
#include <functional>
#include <string>

namespace platform {

class Form {
 public:
  virtual ~Form() = default;
  virtual void Show() = 0;
  virtual void SetText(int control_id, const std::string& text) = 0;
  virtual std::string GetText(int control_id) = 0;
  // A message to the operator that the program survives (owned by the window).
  virtual void ShowMessage(const std::string& text) = 0;
  // Unloads the window.
  virtual void Close() = 0;
  // The user's decimal separator for displayed numbers.
  virtual std::string DecimalSeparator() = 0;
};

// A click as it arrives: what it will do, and what it read of the window at the click (Ostrel's
// typed azimuth), by which two clicks of one button held in the same wait are told apart.
struct Click {
  std::function<void()> action;
  std::string input;
  explicit operator bool() const { return static_cast<bool>(action); }
};

// The program's handlers, called by the window for its buttons.
class FormEvents {
 public:
  virtual ~FormEvents() = default;
  virtual void OnClick(int control_id) = 0;
  // A click as it arrives, made into what it will do. A click may wait its turn behind a handler
  // that waits for the logger; what it needs of the window is read here, at the click, so that
  // what the operator types meanwhile does not change it. By default the click runs OnClick.
  virtual Click TakeClick(int control_id) {
    return {[this, control_id] { OnClick(control_id); }, ""};
  }
  // The window's frame was asked to close (close box, Alt+F4).
  virtual void OnCloseRequest() = 0;
  // The button that ends the program (QUIT): like the close request, it runs at once wherever it
  // arrives, even inside a handler that waits for the logger, since it only closes the files and
  // the window and ends.
  virtual bool EndsProgram(int /*control_id*/) const { return false; }
};

// A program as platform::StartProgram starts it: its window, its start-up calls to the logger
// (made again from the first on the operator's Retry), then its loop for the rest of the process.
class WindowProgram : public FormEvents {
 public:
  // The start-up steps before the first call to the logger; made once.
  virtual void OpenWindow() = 0;
  virtual void StartUpCalls() = 0;
  [[noreturn]] virtual void RunLoop() = 0;
};

}  // namespace platform
