// SPDX-License-Identifier: MIT
#include "long_reading.h"

// after windows.h, which it needs
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace e2e {

// Samples a program's working set while a test waits, and checks that the program ends when told
// to quit. A process that cannot be opened or queried measures -1, which the running maximum in
// peak_ ignores.
double WorkingSetMiB(DWORD process_id) {
  HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, process_id);
  if (process == nullptr) return -1;
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  const BOOL ok = GetProcessMemoryInfo(process, &counters, sizeof counters);
  CloseHandle(process);
  return ok ? static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0) : -1;
}

// Samples before testing the condition, so the poll that ends the wait is counted too. peak_ only
// rises here; a caller resets it to start a new measurement.
bool LongReadingTest::WaitSampling(const drive::Program& program,
                                   const std::function<bool()>& condition) {
  return WaitUntil(
      [&] {
        peak_ = std::max(peak_, WorkingSetMiB(program.ProcessId()));
        SampleMore(program);
        return condition();
      },
      kLongPatience);
}

// kCloseBox stands for the window's close box and is never clicked as a control id. Ending is not
// enough: the exit code must be 0.
void ExpectQuitEnds(drive::Program& program, int quit_button) {
  const auto start = std::chrono::steady_clock::now();
  if (quit_button == kCloseBox) {
    program.CloseWindow();
  } else {
    program.Click(quit_button);
  }
  const auto code = program.WaitForExit(kLongPatience);
  std::printf("in a long reading, %s ended the program after %.2f s\n",
              quit_button == kCloseBox ? "the close box" : "QUIT",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  EXPECT_EQ(code, 0u);
}

}  // namespace e2e
