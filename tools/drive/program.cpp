// SPDX-License-Identifier: MIT
#include "tools/drive/program.h"

#include <stdexcept>
#include <vector>

#include "tools/drive/text_convert.h"

namespace drive {
namespace {

struct WindowSearch {
  DWORD process_id;
  const wchar_t* class_name;
  const wchar_t* caption;
  HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD process_id = 0;
  GetWindowThreadProcessId(hwnd, &process_id);
  if (process_id != search->process_id || !IsWindowVisible(hwnd)) return TRUE;
  wchar_t text[256];
  if (search->class_name) {
    GetClassNameW(hwnd, text, 256);
    if (std::wstring(text) != search->class_name) return TRUE;
  }
  if (search->caption) {
    GetWindowTextW(hwnd, text, 256);
    if (std::wstring(text) != search->caption) return TRUE;
  }
  search->found = hwnd;
  return FALSE;
}

}  // namespace

// A program that hangs must fail the wait, not block the driver for good.
std::string WindowText(HWND hwnd) {
  wchar_t buffer[4096];
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL,
                           static_cast<UINT>(kPatience.count()), &length)) {
    return "<no answer>";
  }
  return Narrow(std::wstring(buffer, length));
}

HWND FindProcessWindow(DWORD process_id, const wchar_t* class_name, const wchar_t* caption) {
  WindowSearch search{process_id, class_name, caption};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::optional<std::chrono::steady_clock::duration> AnswerTime(HWND window,
                                                              std::chrono::milliseconds limit) {
  wchar_t buffer[256];
  DWORD_PTR length = 0;
  const auto start = std::chrono::steady_clock::now();
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer),
                           SMTO_ABORTIFHUNG, static_cast<UINT>(limit.count()), &length)) {
    return std::nullopt;
  }
  return std::chrono::steady_clock::now() - start;
}

Program::Program(const std::wstring& exe, const std::wstring& working_dir,
                 const std::wstring& caption, const std::wstring& arguments,
                 const std::wstring& environment)
    : caption_(caption) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  const std::wstring command = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  std::vector<wchar_t> line(command.begin(), command.end());
  line.push_back(L'\0');
  std::wstring block = environment;
  if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE,
                      block.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT,
                      block.empty() ? nullptr : block.data(),
                      working_dir.empty() ? nullptr : working_dir.c_str(), &startup, &process_)) {
    process_ = {};
  }
}

Program::~Program() {
  if (process_.hProcess) {
    if (Running()) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
}

bool Program::WaitForWindow(std::chrono::milliseconds deadline) {
  if (!process_.hProcess) return false;
  return WaitUntil(
      [&] {
        window_ = FindProcessWindow(process_.dwProcessId, nullptr, caption_.c_str());
        return window_ != nullptr;
      },
      deadline);
}

std::string Program::Text(int id) const { return WindowText(Control(id)); }

bool Program::WaitForText(int id, const std::string& expected,
                          std::chrono::milliseconds deadline) const {
  return WaitUntil([&] { return Text(id) == expected; }, deadline);
}

void Program::SetText(int id, const std::string& text) const {
  const std::wstring wide = Widen(text);
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()),
                           SMTO_NORMAL, static_cast<UINT>(kPatience.count()), &result)) {
    throw std::runtime_error("the window did not take the text \"" + text + "\"");
  }
}

void Program::Click(int id) const {
  PostMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(Control(id)));
}

bool Program::ClickAndWaitForItsTurn(int id) const {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                             reinterpret_cast<LPARAM>(Control(id)), SMTO_NORMAL,
                             static_cast<UINT>(kPatience.count()), &result) != 0;
}

void Program::CloseWindow() const { PostMessageW(window_, WM_CLOSE, 0, 0); }

HWND Program::Focus() const {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  const DWORD thread = GetWindowThreadProcessId(window_, nullptr);
  return thread != 0 && GetGUIThreadInfo(thread, &gui) ? gui.hwndFocus : nullptr;
}

void Program::PressKey(WORD key) const {
  HWND focus = Focus();
  PostMessageW(focus, WM_KEYDOWN, key, 0);
  PostMessageW(focus, WM_KEYUP, key, 0);
}

bool Program::TabTo(int id) const {
  HWND target = Control(id);
  for (int step = 0; step < 32 && Focus() != target; ++step) {
    // A window just shown or just back from a call may not have its focus yet.
    if (!WaitUntil([&] { return Focus() != nullptr; })) return false;
    HWND from = Focus();
    PressKey(VK_TAB);
    if (!WaitUntil([&] { return Focus() != from; })) return false;
  }
  return Focus() == target;
}

HWND Program::FindMessageBox() const {
  return FindProcessWindow(process_.dwProcessId, L"#32770", nullptr);
}

std::optional<std::string> Program::WaitForMessageBox(std::chrono::milliseconds deadline) {
  HWND box = nullptr;
  if (!WaitUntil([&] { return (box = FindMessageBox()) != nullptr; }, deadline)) {
    return std::nullopt;
  }
  // A message box shows its text in the static control with id 0xFFFF.
  std::string text;
  WaitUntil([&] {
    text = WindowText(GetDlgItem(box, 0xFFFF));
    return !text.empty();
  });
  return text;
}

void Program::AnswerMessageBox(int button) {
  HWND box = FindMessageBox();
  if (box) PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

bool Program::Running() const {
  return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Program::WaitForExit(std::chrono::milliseconds deadline) {
  if (!process_.hProcess) return std::nullopt;
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(deadline.count())) !=
      WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

}  // namespace drive
