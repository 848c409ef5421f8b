// SPDX-License-Identifier: MIT
#pragma once
// What the long-reading tests share: how much memory a program under test holds, how long they
// wait on it, and how it must end.
#include <windows.h>

#include <chrono>
#include <functional>

#include "e2e_station.h"
#include "tools/drive/program.h"

namespace e2e {

// A gibibyte read under Wine, on the slowest architecture and a loaded machine, takes seconds a
// cycle.
inline constexpr auto kLongPatience = std::chrono::seconds(90);

// A reading's own bounds are a 64 KiB block and a 64 KiB start of the text, twice; a program
// that held a long text whole would pass this at once.
inline constexpr double kAllowedGrowthMiB = 16;

// The working set of the process now, in MiB; -1 when it cannot be read. Wine fills it in for
// another process.
double WorkingSetMiB(DWORD process_id);

// Clicks QUIT (or, for kCloseBox, the window's close box), which the program takes at one of its
// yields, even in the middle of a long reading, and expects it to end with 0.
inline constexpr int kCloseBox = 0;
void ExpectQuitEnds(drive::Program& program, int quit_button);

class LongReadingTest : public StationTest {
 protected:
  // Waits until `condition` holds, within kLongPatience, noting the largest working set seen
  // meanwhile in peak_ and giving SampleMore its look each time.
  bool WaitSampling(const drive::Program& program, const std::function<bool()>& condition);
  virtual void SampleMore(const drive::Program&) {}

  double peak_ = 0;
};

}  // namespace e2e
