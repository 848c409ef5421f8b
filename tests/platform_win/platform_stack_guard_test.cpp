// SPDX-License-Identifier: MIT
// The programs' own stack guard, seen from outside in a small program that carries it: an
// overrun of a buffer on the stack, or of a known-size buffer in a memory call, ends the process
// at once, by fast fail where the system has it (so that the system records a crash, and a
// debugger sees it as one) and else by ending the process; each process gets a guard of its own,
// with the processor's random numbers in it where it offers them.
#include <windows.h>

#include <cpuid.h>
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

std::wstring ProbePath() { return drive::HostPath(drive::Widen(STACK_GUARD_PROBE_EXE)); }

// The probe's exit code, or nothing when it did not end in time.
std::optional<DWORD> RunProbe(const std::wstring& arguments) {
  drive::Program probe(ProbePath(), L"", L"", arguments);
  return probe.WaitForExit();
}

// How the probe ended, as a debugger sees it: its exit code, and the fast-fail code of a
// STATUS_STACK_BUFFER_OVERRUN exception it raised on the way, if it raised one.
struct Ending {
  DWORD exit_code = 0;
  std::optional<ULONG_PTR> fast_fail_code;
};

std::optional<Ending> RunUnderDebugger(const std::wstring& arguments) {
  const std::wstring exe = ProbePath();
  std::wstring command = L"\"" + exe + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                      nullptr, nullptr, &startup, &process)) {
    return std::nullopt;
  }
  Ending ending;
  bool ended = false;
  while (!ended) {
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, 60000)) {
      TerminateProcess(process.hProcess, 1);
      break;
    }
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
        if (record.ExceptionCode == STATUS_STACK_BUFFER_OVERRUN) {
          ending.fast_fail_code =
              record.NumberParameters > 0 ? record.ExceptionInformation[0] : ~0u;
        }
        // The loader's first breakpoint is the debugger's to take; the rest are the probe's.
        if (record.ExceptionCode != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
        break;
      }
      case EXIT_PROCESS_DEBUG_EVENT:
        ending.exit_code = event.u.ExitProcess.dwExitCode;
        ended = true;
        break;
      default: break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (!ended) return std::nullopt;
  return ending;
}

TEST(StackGuardTest, AFailedCheckEndsTheProcessAtOnceAsACrash) {
  const bool fast_fail = IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE);
  const std::optional<ULONG_PTR> crash =
      fast_fail ? std::optional<ULONG_PTR>(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE) : std::nullopt;
  struct Case {
    const wchar_t* arguments;
    DWORD exit_code;
    std::optional<ULONG_PTR> fast_fail_code;
  };
  const Case cases[] = {
      {L"stack 16", 0, std::nullopt},
      {L"stack 64", STATUS_STACK_BUFFER_OVERRUN, crash},
      {L"copy 16", 0, std::nullopt},
      {L"copy 17", STATUS_STACK_BUFFER_OVERRUN, crash},
      // A system without fast fail: the process still ends at once, and says why.
      {L"end terminate", STATUS_STACK_BUFFER_OVERRUN, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(drive::Narrow(c.arguments));
    const std::optional<Ending> ending = RunUnderDebugger(c.arguments);
    ASSERT_TRUE(ending.has_value()) << "the probe did not start or did not end";
    EXPECT_EQ(ending->exit_code, c.exit_code);
    EXPECT_EQ(ending->fast_fail_code, c.fast_fail_code);
  }
}

// What the probe writes into a file of its own for the arguments before the file's name.
std::string ProbeOutput(const std::wstring& arguments, int run) {
  wchar_t folder[MAX_PATH];
  if (GetTempPathW(MAX_PATH, folder) == 0) return "";
  const std::wstring file = std::wstring(folder) + L"stack-guard-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(run) +
                            L".txt";
  if (RunProbe(arguments + L" \"" + file + L"\"") != std::optional<DWORD>(0)) return "";
  std::ifstream in(drive::Narrow(file));
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  DeleteFileW(file.c_str());
  return text.str();
}

TEST(StackGuardTest, EachProcessHasAGuardOfItsOwn) {
  // The guard the program runs with, and the two ways of making one.
  for (const wchar_t* arguments : {L"guard", L"seed hardware", L"seed fallback"}) {
    SCOPED_TRACE(drive::Narrow(arguments));
    const std::string first = ProbeOutput(arguments, 0);
    const std::string second = ProbeOutput(arguments, 1);
    ASSERT_NE(first, "");
    EXPECT_NE(first, second) << "the guard was not seeded";
  }
}

TEST(StackGuardTest, TheProcessorsRandomNumbersGoIntoTheGuardWhereItOffersThem) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  bool offered = __get_cpuid(1, &a, &b, &c, &d) && (c & bit_RDRND) != 0;
  if (__get_cpuid_max(0, nullptr) >= 7 && __get_cpuid_count(7, 0, &a, &b, &c, &d)) {
    offered = offered || (b & bit_RDSEED) != 0;
  }
  struct Case {
    const wchar_t* arguments;
    int hardware_words;
  };
  const Case cases[] = {
      {L"seed hardware", offered ? 4 : 0},
      {L"seed fallback", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(drive::Narrow(c.arguments));
    std::istringstream output(ProbeOutput(c.arguments, 0));
    std::string guard;
    int words = -1;
    output >> guard >> words;
    EXPECT_EQ(words, c.hardware_words);
  }
}

}  // namespace
