// SPDX-License-Identifier: MIT
#pragma once
// One of the real programs driven from outside, as an operator would: started in the station's
// folder, its boxes read, its buttons clicked, its message boxes answered.
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "tools/drive/wait_until.h"

namespace drive {

// A visible top-level window of the process; a class name or caption of nullptr matches any.
HWND FindProcessWindow(DWORD process_id, const wchar_t* class_name = nullptr,
                       const wchar_t* caption = nullptr);

// The window's text, as it answers WM_GETTEXT; "<no answer>" when it does not answer in time.
std::string WindowText(HWND hwnd);

// How long the window took to answer a WM_GETTEXT: the test of a program still answering its
// window. Nothing when it did not answer within `limit`.
std::optional<std::chrono::steady_clock::duration> AnswerTime(HWND window,
                                                              std::chrono::milliseconds limit);

class Program {
 public:
  // `arguments` follow the quoted exe on the command line; an empty `working_dir` is the
  // driver's own. `caption` names the main window that WaitForWindow looks for. `environment`
  // is the program's whole environment as CreateProcessW takes it (environment.h's
  // EnvironmentWithout); empty, the driver's own.
  Program(const std::wstring& exe, const std::wstring& working_dir, const std::wstring& caption,
          const std::wstring& arguments = L"", const std::wstring& environment = L"");
  ~Program();  // ends the program if it still runs
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // False when the main window did not appear, or the program did not start at all.
  bool WaitForWindow(std::chrono::milliseconds deadline = kPatience);
  HWND window() const { return window_; }
  DWORD ProcessId() const { return process_.dwProcessId; }
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  std::string Text(int id) const;
  bool WaitForText(int id, const std::string& expected,
                   std::chrono::milliseconds deadline = kPatience) const;
  void SetText(int id, const std::string& text) const;  // throws when the window does not take it
  void Click(int id) const;
  // The same click, sent: it returns once the window has taken the click (run it, or held it
  // for its turn behind a handler that waits), so that what the driver does next comes after it.
  bool ClickAndWaitForItsTurn(int id) const;
  void CloseWindow() const;  // as the frame's close box does

  // The control of the program's window that has the keyboard focus; null when none has.
  HWND Focus() const;
  // Posts a key's press and release to the focused control, as the keyboard would.
  void PressKey(WORD key) const;
  // Presses Tab, each time once the last one has moved the focus, until the focus is on the
  // control; false when it does not get there.
  bool TabTo(int id) const;

  // The text of a message box the program shows, once one is there.
  std::optional<std::string> WaitForMessageBox(std::chrono::milliseconds deadline = kPatience);
  // Presses the box's button: IDOK, or IDRETRY or IDCANCEL of a Retry and Cancel box.
  void AnswerMessageBox(int button = IDOK);

  bool Running() const;
  // The exit code, once the process has ended within the deadline.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds deadline = kPatience);

 private:
  HWND FindMessageBox() const;

  PROCESS_INFORMATION process_{};
  std::wstring caption_;
  HWND window_ = nullptr;
};

}  // namespace drive
