// SPDX-License-Identifier: MIT
#pragma once
// Figures of another process under Wine: processor time and memory.
//
// Wine 8 does not fill in GetProcessTimes or PrivateUsage for another process (they read 0), so
// processor time and private memory come from Linux's /proc through Wine's Z: drive. The working
// set is GetProcessMemoryInfo's.
#include <windows.h>

#include <map>
#include <string>

namespace bench {

// The Linux process of this Wine prefix whose command line holds `text`; 0 when there is none.
// `elsewhere`, when given, counts those of other prefixes that hold it too, passed over.
int FindLinuxProcess(const std::string& text, int* elsewhere = nullptr);

// Linux's clock ticks per second, in which /proc/<pid>/stat counts.
long ClockTicks();

struct CpuSample {
  double stat_s = -1;                       // utime + stime of the process, in seconds
  std::map<std::wstring, double> thread_s;  // each thread's schedstat run time, in seconds
};

// Nothing for linux_pid 0.
CpuSample SampleCpu(int linux_pid);
// Processor time between two samples, in seconds, and in `source` how it was found; NaN when
// /proc could not be read.
double CpuBetween(const CpuSample& a, const CpuSample& b, std::string* source);

// -1 wherever a figure could not be read.
struct MemorySample {
  double working_set_kib = -1;    // GetProcessMemoryInfo
  double private_usage_kib = -1;  // GetProcessMemoryInfo, 0 under Wine for another process
  double private_kib = -1;        // /proc/<pid>/smaps_rollup Private_Clean + Private_Dirty
  long threads = -1;              // /proc/<pid>/status Threads: Wine's own among them
};

MemorySample SampleMemory(HANDLE process, int linux_pid);

}  // namespace bench
