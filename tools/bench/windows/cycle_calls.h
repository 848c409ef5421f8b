// SPDX-License-Identifier: MIT
#pragma once
// The system calls of programs' idle poll cycles, counted from the Linux side: strace follows
// every thread of each Wine process for a while, and each stretch from one read of the file's
// text to the next is a cycle. A count is exact where a time is noisy, so that a cycle doing one
// call more than its floor's shows it at once.
#include <string>
#include <vector>

#include "tools/bench/windows/bench_station.h"

namespace bench {

// Each program's system calls per cycle, one count a whole cycle, traced all at once for
// `duration` while they poll a file that holds `text`; the traces are kept in `folder`. Throws
// when strace cannot follow them.
std::vector<std::vector<int>> CallsPerCycle(const std::vector<WatchedProgram*>& programs,
                                            const std::string& text, Clock::duration duration,
                                            const drive::ScratchDir& folder);

}  // namespace bench
