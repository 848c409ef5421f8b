// SPDX-License-Identifier: MIT
#include "tools/bench/windows/process_figures.h"

#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tools/bench/windows/folder_watch.h"
#include "tools/bench/windows/process_pick.h"
#include "tools/bench/windows/report.h"
#include "tools/drive/environment.h"
#include "tools/drive/text_convert.h"

namespace bench {
namespace {

// The names in a folder that are numbers, as /proc's process and thread folders are.
std::vector<std::wstring> NumericEntries(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    // Drops ".", ".." and named entries such as "self". The names stay text because the callers
    // paste them straight back into paths.
    if (!name.empty() && name.find_first_not_of(L"0123456789") == std::wstring::npos) {
      names.push_back(name);
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

// Fields of /proc/<pid>/stat after the command name; field n of proc(5) is [n - 3].
std::vector<std::string> StatFields(const std::string& stat) {
  std::vector<std::string> fields;
  // The command name may itself hold spaces and parentheses, so the search is for the last ')': in
  // "7 (a b) c) S 1", the fields start at "S".
  std::size_t at = stat.rfind(')');
  if (at == std::string::npos) return fields;
  std::string rest = stat.substr(at + 1), field;
  for (char c : rest) {
    if (c == ' ' || c == '\n') {
      // Skipping empty fields keeps the space right after ')' from shifting every index by one.
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  return fields;
}

// utime + stime of a /proc stat line, in seconds.
double StatSeconds(const std::string& stat) {
  std::vector<std::string> f = StatFields(stat);
  // Fields 14 and 15 of proc(5) sit at [11] and [12], so at least 13 must be present. With 250 and
  // 50 ticks at 100 per second the result is 3.0 s; CpuBetween takes the -1 as unreadable.
  if (f.size() < 13) return -1;
  return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(ClockTicks());
}

double PrivateKiB(int pid) {
  if (pid == 0) return -1;
  std::string rollup = ReadText(L"Z:\\proc\\" + std::to_wstring(pid) + L"\\smaps_rollup");
  if (rollup.empty()) return -1;
  double total = 0;
  for (const char* key : {"Private_Clean:", "Private_Dirty:"}) {
    std::size_t at = rollup.find(key);
    if (at != std::string::npos) total += std::stod(rollup.substr(at + std::string(key).size()));
  }
  return total;
}

long LinuxThreads(int pid) {
  if (pid == 0) return -1;
  const std::string status = ReadText(L"Z:\\proc\\" + std::to_wstring(pid) + L"\\status");
  const std::size_t at = status.find("Threads:");
  if (at == std::string::npos) return -1;
  return std::strtol(status.c_str() + at + 8, nullptr, 10);
}

}  // namespace

int FindLinuxProcess(const std::string& text, int* elsewhere) {
  std::vector<ProcEntry> entries;
  for (const std::wstring& pid : NumericEntries(L"Z:\\proc")) {
    std::string line = ReadText(L"Z:\\proc\\" + pid + L"\\cmdline");
    if (line.find(text) == std::string::npos) continue;
    entries.push_back({std::stoi(pid), line, ReadText(L"Z:\\proc\\" + pid + L"\\environ")});
  }
  const ProcPick pick =
      PickLinuxProcess(entries, text, drive::Narrow(drive::EnvironmentText(L"WINEPREFIX")));
  if (elsewhere != nullptr) *elsewhere = pick.elsewhere;
  return pick.pid;
}

long ClockTicks() {
  // Worked out once, on the first call, so a later change to the variable has no effect.
  static const long ticks = [] {
    // The shell passes getconf CLK_TCK; Linux gives 100 everywhere we run.
    const long value = drive::EnvironmentNumber(L"STATION_CLK_TCK");
    return value > 0 ? value : 100L;
  }();
  return ticks;
}

CpuSample SampleCpu(int linux_pid) {
  CpuSample s;
  if (linux_pid == 0) return s;
  std::wstring base = L"Z:\\proc\\" + std::to_wstring(linux_pid);
  s.stat_s = StatSeconds(ReadText(base + L"\\stat"));
  for (const std::wstring& tid : NumericEntries(base + L"\\task")) {
    std::string sched = ReadText(base + L"\\task\\" + tid + L"\\schedstat");
    if (sched.empty()) continue;
    s.thread_s[tid] = std::stod(sched) / 1e9;
  }
  return s;
}

// Processor time between two samples, from the threads' schedstat (nanoseconds): what each
// thread alive at the end ran since the first sample, or since it started. A thread that ended
// in between takes its last part with it; the process's stat (clock ticks, which keep ended
// threads' time) is given beside it as a check.
double CpuBetween(const CpuSample& a, const CpuSample& b, std::string* source) {
  if (a.stat_s < 0 || b.stat_s < 0 || b.thread_s.empty()) {
    *source = "not measured (no /proc entry found)";
    return std::nan("");
  }
  double total = 0;
  int ended = 0;
  for (const auto& [tid, seconds] : b.thread_s) {
    auto before = a.thread_s.find(tid);
    // A thread missing from the first sample counts from zero. If one goes from 2.0 to 2.5 s and a
    // new one has run 0.3 s, the total is 0.8 s.
    total += seconds - (before == a.thread_s.end() ? 0 : before->second);
  }
  for (const auto& entry : a.thread_s) ended += b.thread_s.count(entry.first) == 0;
  *source = "/proc/<pid>/task/*/schedstat over " + std::to_string(b.thread_s.size()) +
            " threads (" + std::to_string(ended) + " ended meanwhile; /proc/<pid>/stat ticks say " +
            Fixed((b.stat_s - a.stat_s) * 1e3, 0) + " ms)";
  return total;
}

MemorySample SampleMemory(HANDLE process, int linux_pid) {
  MemorySample m;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                           sizeof counters)) {
    m.working_set_kib = static_cast<double>(counters.WorkingSetSize) / 1024;
    m.private_usage_kib = static_cast<double>(counters.PrivateUsage) / 1024;
  }
  m.private_kib = PrivateKiB(linux_pid);
  m.threads = LinuxThreads(linux_pid);
  return m;
}

}  // namespace bench
