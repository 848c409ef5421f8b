// SPDX-License-Identifier: MIT
// The common entry point and the failure report, seen from outside: this test program starts
// itself again as a small Windows program, which fails in one place or another, and then reads
// and answers the message box it shows and checks its exit code.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "feed/failure.h"
#include "platform/win/program_main.h"
#include "platform/win/win_form.h"
#include "platform_test_support.h"

namespace {

using namespace platform_test;

constexpr const wchar_t* kRoleVariable = L"PLATFORM_TEST_CHILD_ROLE";
constexpr const char* kProgramName = "Platform child";

class ChildProgram : public platform::FormEvents {
 public:
  ChildProgram(platform::Form& form, platform::LoopHost& host, std::wstring role)
      : form_(form), host_(host), role_(std::move(role)) {}

  [[noreturn]] void Load() {
    if (role_ == L"load") throw feed::Failure("No logger is running: start it first.");
    form_.Show();
    if (role_ == L"end") host_.EndProcess(3);
    PostClick(dynamic_cast<platform::win::WinForm&>(form_).Handle(), kGo);
    for (;;) {
      host_.Yield();
      host_.Sleep(50);
    }
  }
  void OnClick(int) override { throw std::runtime_error("The band 70000 does not fit 16 bits."); }
  void OnCloseRequest() override { host_.EndProcess(0); }

 private:
  platform::Form& form_;
  platform::LoopHost& host_;
  std::wstring role_;
};

// Runs before main when this process was started as the child.
int RunChildWhenAsked() {
  wchar_t role[32] = {};
  if (GetEnvironmentVariableW(kRoleVariable, role, 32) == 0) return 0;
  const std::wstring which = role;
  ExitProcess(static_cast<UINT>(platform::win::RunWindowsProgram(
      GetModuleHandleW(nullptr), TestLayout(), kProgramName,
      [which](platform::Form& form, platform::LoopHost& host, platform::Automation&) {
        if (which == L"factory") throw std::runtime_error("The window's state could not be made.");
        return std::make_unique<ChildProgram>(form, host, which);
      })));
}

[[maybe_unused]] const int kChild = RunChildWhenAsked();

struct Box {
  HWND window = nullptr;
  DWORD process_id = 0;
};

BOOL CALLBACK FindBox(HWND window, LPARAM parameter) {
  auto* box = reinterpret_cast<Box*>(parameter);
  DWORD owner_process = 0;
  GetWindowThreadProcessId(window, &owner_process);
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  if (owner_process == box->process_id && std::wstring(name) == L"#32770" &&
      IsWindowVisible(window)) {
    box->window = window;
    return FALSE;
  }
  return TRUE;
}

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

struct Outcome {
  bool box_shown = false;
  std::wstring title, text, owner_class;
  DWORD exit_code = 0;
};

Outcome RunChild(const wchar_t* role) {
  Outcome outcome;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  SetEnvironmentVariableW(kRoleVariable, role);
  const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &process);
  SetEnvironmentVariableW(kRoleVariable, nullptr);
  EXPECT_TRUE(started);
  if (!started) return outcome;

  Box box{nullptr, process.dwProcessId};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline &&
         WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
    EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&box));
    if (box.window == nullptr) continue;
    outcome.box_shown = true;
    outcome.title = TextOf(box.window);
    outcome.text = TextOf(GetDlgItem(box.window, 0xFFFF));  // the message box's text
    wchar_t owner_class[64] = {};
    GetClassNameW(GetWindow(box.window, GW_OWNER), owner_class, 64);
    outcome.owner_class = owner_class;
    PostMessageW(box.window, WM_COMMAND, IDOK, 0);
    break;
  }
  if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the child did not end";
    TerminateProcess(process.hProcess, 99);
  }
  GetExitCodeProcess(process.hProcess, &outcome.exit_code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return outcome;
}

TEST(ProgramMain, AFailureAnywhereIsReportedOverTheWindowAndEndsWithCode1) {
  struct Case {
    const wchar_t* role;
    const wchar_t* text;
  };
  const Case cases[] = {
      {L"factory", L"The window's state could not be made."},
      {L"load", L"No logger is running: start it first."},
      {L"handler", L"The band 70000 does not fit 16 bits."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.role, c.role + wcslen(c.role)));
    const Outcome outcome = RunChild(c.role);
    ASSERT_TRUE(outcome.box_shown);
    EXPECT_EQ(outcome.title, L"Platform child");
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(outcome.owner_class, L"StationTools.Form");
    EXPECT_EQ(outcome.exit_code, 1u);
  }
}

TEST(ProgramMain, TheProgramEndsWithItsOwnCode) {
  const Outcome outcome = RunChild(L"end");
  EXPECT_FALSE(outcome.box_shown);
  EXPECT_EQ(outcome.exit_code, 3u);
}

}  // namespace
