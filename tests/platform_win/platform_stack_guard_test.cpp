// SPDX-License-Identifier: MIT
// The programs' own stack guard, seen from outside in a small program that carries it: an
// overrun of a buffer on the stack, or of a known-size buffer in a memory call, ends the process
// at once, and each process gets a guard of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/drive/program.h"
#include "tools/drive/text_convert.h"
#include "tools/drive/wine_path.h"

namespace {

// The probe's exit code, or nothing when it did not end in time.
std::optional<DWORD> RunProbe(const std::wstring& arguments) {
  drive::Program probe(drive::HostPath(drive::Widen(STACK_GUARD_PROBE_EXE)), L"", L"", arguments);
  return probe.WaitForExit();
}

TEST(StackGuardTest, AnOverrunEndsTheProcessAtOnce) {
  struct Case {
    const wchar_t* arguments;
    DWORD exit_code;
  };
  const Case cases[] = {
      {L"stack 16", 0},
      {L"stack 64", STATUS_STACK_BUFFER_OVERRUN},
      {L"copy 16", 0},
      {L"copy 17", STATUS_STACK_BUFFER_OVERRUN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(drive::Narrow(c.arguments));
    EXPECT_EQ(RunProbe(c.arguments), std::optional<DWORD>(c.exit_code));
  }
}

TEST(StackGuardTest, EachProcessHasAGuardOfItsOwn) {
  wchar_t folder[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
  std::vector<std::string> guards;
  for (int run = 0; run < 2; ++run) {
    const std::wstring file = std::wstring(folder) + L"stack-guard-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(run) +
                              L".txt";
    ASSERT_EQ(RunProbe(L"guard \"" + file + L"\""), std::optional<DWORD>(0));
    std::ifstream in(drive::Narrow(file));
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    DeleteFileW(file.c_str());
    guards.push_back(text.str());
  }
  EXPECT_NE(guards[0], "");
  EXPECT_NE(guards[0], guards[1]) << "the guard was not seeded";
}

}  // namespace
