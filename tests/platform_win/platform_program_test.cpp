// SPDX-License-Identifier: MIT
// The common entry point and the failure report, seen from outside: this test program starts
// itself again as a small Windows program, which fails in one place or another, and then reads
// and answers the message box it shows and checks its exit code.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/failure.h"
#include "platform/win/program/program_main.h"
#include "platform/win/window/win_form.h"
#include "platform_test_support.h"
#include "tools/drive/environment.h"
#include "tools/drive/program.h"
#include "tools/drive/text_convert.h"

namespace {

using namespace platform_test;

constexpr const wchar_t* kRoleVariable = L"PLATFORM_TEST_CHILD_ROLE";
constexpr const char* kProgramName = "Platform child";

class ChildProgram : public platform::WindowProgram {
 public:
  ChildProgram(platform::Form& form, platform::LoopHost& host, std::wstring role)
      : form_(form), host_(host), role_(std::move(role)) {}

  void OpenWindow() override { form_.Show(); }
  void StartUpCalls() override {
    if (role_ == L"load") throw platform::Failure("No logger is running: start it first.");
  }
  [[noreturn]] void RunLoop() override {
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
  const std::wstring which = drive::EnvironmentText(kRoleVariable);
  if (which.empty()) return 0;
  ExitProcess(static_cast<UINT>(platform::win::RunWindowsProgram(
      GetModuleHandleW(nullptr), TestLayout(), kProgramName,
      [which](platform::Form& form, platform::LoopHost& host, platform::Automation&,
              platform::ActionRunner&) -> std::unique_ptr<platform::WindowProgram> {
        if (which == L"factory") throw std::runtime_error("The window's state could not be made.");
        return std::make_unique<ChildProgram>(form, host, which);
      })));
  return 0;
}

[[maybe_unused]] const int kChild = RunChildWhenAsked();

struct Outcome {
  bool box_shown = false;
  std::string title, text, owner_class;
  DWORD exit_code = 0;
};

// Starts this program again as the child in `role`, answers the message box it shows, if any,
// and waits for it to end.
Outcome RunChild(const wchar_t* role) {
  Outcome outcome;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  SetEnvironmentVariableW(kRoleVariable, role);
  drive::Program child(self, L"", L"");
  SetEnvironmentVariableW(kRoleVariable, nullptr);
  EXPECT_NE(child.ProcessId(), 0u) << "the child did not start";
  if (child.ProcessId() == 0) return outcome;

  HWND box = nullptr;
  drive::WaitUntil(
      [&] {
        box = drive::FindProcessWindow(child.ProcessId(), L"#32770");
        return box != nullptr || !child.Running();
      },
      std::chrono::seconds(30));
  if (box != nullptr) {
    outcome.box_shown = true;
    outcome.title = drive::WindowText(box);
    outcome.text = drive::WindowText(GetDlgItem(box, 0xFFFF));  // the message box's text
    wchar_t owner_class[64] = {};
    GetClassNameW(GetWindow(box, GW_OWNER), owner_class, 64);
    outcome.owner_class = drive::Narrow(owner_class);
    child.AnswerMessageBox(IDOK);
  }
  const std::optional<DWORD> exit_code = child.WaitForExit(std::chrono::seconds(20));
  if (exit_code) {
    outcome.exit_code = *exit_code;
  } else {
    ADD_FAILURE() << "the child did not end";
  }
  return outcome;
}

TEST(ProgramMain, AFailureAnywhereIsReportedOverTheWindowAndEndsWithCode1) {
  struct Case {
    const wchar_t* role;
    const char* text;
  };
  const Case cases[] = {
      {L"factory", "The window's state could not be made."},
      {L"load", "No logger is running: start it first."},
      {L"handler", "The band 70000 does not fit 16 bits."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(drive::Narrow(c.role));
    const Outcome outcome = RunChild(c.role);
    ASSERT_TRUE(outcome.box_shown);
    EXPECT_EQ(outcome.title, "Platform child");
    EXPECT_EQ(outcome.text, std::string(c.text) + "\n\nPlatform child will close.");
    EXPECT_EQ(outcome.owner_class, "StationTools.Form");
    EXPECT_EQ(outcome.exit_code, 1u);
  }
}

TEST(ProgramMain, TheProgramEndsWithItsOwnCode) {
  const Outcome outcome = RunChild(L"end");
  EXPECT_FALSE(outcome.box_shown);
  EXPECT_EQ(outcome.exit_code, 3u);
}

}  // namespace
