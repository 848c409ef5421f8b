#pragma once
// Drives one of the real programs from outside, as an operator would: starts it in a scratch
// directory, reads its boxes, clicks its buttons, answers its message boxes.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace e2e {

using namespace std::chrono_literals;

// How long a test waits for something the programs are bound to do. Generous, because a loaded
// two-core machine under Wine may take seconds for what takes milliseconds here; a wait that
// succeeds ends as soon as its condition holds, so only a failing test ever waits this long.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(60);

// Waits until the condition holds or the deadline passes; true when it held.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = kPatience);

// A Unix path (as the build gives it) as Wine sees it.
std::wstring WinePath(const std::string& unix_path);
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// A fresh directory that is removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::wstring& path() const { return path_; }
  std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

  // Publishes a new text of ft1000file in one step: written beside it and renamed over it, so
  // that a program reads the old text or the new one, never an emptied or half-written file.
  // Throws when that cannot be done.
  void WriteFrequency(const std::string& text) const;
  // Rewrites ft1000file in place (truncate, then write), as a simple writer program does: for a
  // moment the file is empty, which a program rightly reads as a reading of its own.
  void RewriteFrequencyInPlace(const std::string& text) const;
  void RemoveFrequency() const;

 private:
  std::wstring path_;
};

class Program {
 public:
  Program(const std::wstring& exe, const std::wstring& working_dir, const std::wstring& caption);
  ~Program();  // ends the program if it still runs
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Waits for the main window; false when it did not appear.
  bool WaitForWindow(std::chrono::milliseconds deadline = kPatience);
  HWND window() const { return window_; }
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  std::string Text(int id) const;
  bool WaitForText(int id, const std::string& expected,
                   std::chrono::milliseconds deadline = kPatience) const;
  void SetText(int id, const std::string& text) const;  // throws when the window does not take it
  void Click(int id) const;
  void CloseWindow() const;  // as the frame's close box does

  // The text of a message box the program shows, once one is there.
  std::optional<std::string> WaitForMessageBox(std::chrono::milliseconds deadline = kPatience);
  void AnswerMessageBox();

  bool Running() const;
  // The exit code, once the process has ended within the deadline.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds deadline = kPatience);

 private:
  HWND FindMessageBox() const;

  PROCESS_INFORMATION process_{};
  std::wstring caption_;
  HWND window_ = nullptr;
};

}  // namespace e2e
