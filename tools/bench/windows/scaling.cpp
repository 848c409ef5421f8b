// SPDX-License-Identifier: MIT
// The scaling part (measurements.h): Vantic and the floor polling unchanged files of 10 B to
// 256 MiB, processor time per cycle and memory.
#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>

#include "tools/bench/file_text.h"
#include "tools/bench/windows/measurements.h"
#include "tools/bench/windows/process_figures.h"
#include "tools/bench/windows/report.h"
#include "tools/bench/windows/spread.h"
#include "tools/drive/journal_lines.h"
#include "tools/drive/program.h"

namespace bench {
namespace {

using namespace std::chrono_literals;
using drive::IsPush;

// How long the window takes to answer WM_GETTEXT; negative when not within 5 s.
double AnswerMs(HWND window) {
  const auto took = drive::AnswerTime(window, 5s);
  return took ? Ms(*took) : -1;
}

// The sizes, each file's reading differing in its first eight characters, so that each is pushed
// once. The long readings' goals: a 16 MiB cycle within 2 x the floor's, a 256 MiB one within
// 2.2 x.
struct Size {
  std::size_t bytes;
  double goal_ratio;  // 0: no goal
};
constexpr Size kSizes[] = {{10, 0},       {1024, 0},        {64u << 10, 0},
                           {1u << 20, 0}, {16u << 20, 2.0}, {256u << 20, 2.2}};

// Both programs over one stretch of polling an unchanged file, both windows asked the same
// WM_GETTEXT every 100 ms, so that answering costs both alike.
struct Stretch {
  double seconds = 0, cpu = 0, floor_cpu = 0;  // processor time in seconds
  std::string source, floor_source;
  double slowest = 0, floor_slowest = 0;  // the slowest answer, ms
  int probes = 0, over_second = 0, unanswered = 0, pushes = 0;
  MemorySample memory, floor_memory;
};

Stretch Watch(Station& station, const WatchedProgram& vantic, const WatchedProgram& floor,
              Clock::duration duration) {
  Stretch s;
  station.journal().NewLines();
  const CpuSample c0 = vantic.Cpu(), f0 = floor.Cpu();
  const auto start = Clock::now();
  while (Clock::now() - start < duration) {
    const double ms = AnswerMs(vantic.window());
    s.floor_slowest = std::max(s.floor_slowest, AnswerMs(floor.window()));
    ++s.probes;
    if (ms < 0) {
      ++s.unanswered;
    } else {
      s.slowest = std::max(s.slowest, ms);
      s.over_second += ms > 1000;
    }
    PumpFor(100ms);
  }
  s.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  s.cpu = CpuBetween(c0, vantic.Cpu(), &s.source);
  s.floor_cpu = CpuBetween(f0, floor.Cpu(), &s.floor_source);
  s.memory = vantic.Memory();
  s.floor_memory = floor.Memory();
  for (const std::string& line : station.journal().NewLines()) s.pushes += IsPush(line);
  return s;
}

// A cycle is the 250 ms sleep plus the work: cycles = T / (0.25 + c) and c = cpu / cycles.
double PerCycle(double cpu, double seconds) { return 0.25 * cpu / (seconds - cpu); }

void Report(const std::string& name, const Size& size, const Stretch& s, double small_private_kib) {
  const double per_cycle = PerCycle(s.cpu, s.seconds),
               floor_per_cycle = PerCycle(s.floor_cpu, s.seconds);
  Row("floor processor time per cycle, " + name + " unchanged",
      Fixed(floor_per_cycle * 1e3, 3) + " ms, private " + MiB(s.floor_memory.private_kib),
      "poll_floor beside Vantic on the same file: ReadFile in 64 KiB blocks, the text kept "
      "nowhere, its window asked WM_GETTEXT as Vantic's (slowest answer " +
          Fixed(s.floor_slowest, 0) + " ms); estimated as for Vantic; " + s.floor_source);
  if (size.goal_ratio > 0) {
    FloorRow("processor time per cycle, " + name + " unchanged", per_cycle * 1e3,
             floor_per_cycle * 1e3, "ms", 2, size.goal_ratio,
             "poll_floor reading the same file beside Vantic in 64 KiB ReadFile blocks, its "
             "window asked WM_GETTEXT every 100 ms as Vantic's, processor time per cycle "
             "estimated the same way");
  }
  if (size.bytes == 16u << 20) {
    // Read in blocks, an unchanged file needs no copy of its text: what the program holds
    // with a 10-byte file, plus room for two blocks, is what it may hold with any file.
    const double bound_kib = small_private_kib + 128;
    // In KiB: a bound this close to the figure needs more than a tenth of a MiB to be read.
    FloorRow("private memory, " + name + " unchanged", s.memory.private_kib, bound_kib, "KiB", 0,
             1.0,
             "Vantic's own private memory with the 10-byte file (" + MiB(small_private_kib) +
                 ") + 128 KiB (two 64 KiB blocks); no copy of the text");
  }
  Row("Vantic processor time per cycle, " + name + " unchanged", Fixed(per_cycle * 1e3, 3) + " ms",
      Fixed(s.cpu * 1e3, 1) + " ms over " + Fixed(s.seconds, 1) + " s / about " +
          Fixed(s.seconds / (0.25 + per_cycle), 0) +
          " cycles (estimated: T / (250 ms + per-cycle time)); " + s.source + "; " +
          std::to_string(s.pushes) + " pushes meanwhile");
  Row("Vantic memory, " + name + " unchanged",
      "WS " + MiB(s.memory.working_set_kib) + ", private " + MiB(s.memory.private_kib),
      "GetProcessMemoryInfo WorkingSetSize; private: /proc smaps_rollup Private_Clean + "
      "Private_Dirty (its PrivateUsage reads " +
          MiB(s.memory.private_usage_kib) + " under Wine)");
  Row("Vantic slowest WM_GETTEXT answer, " + name, Fixed(s.slowest, 0) + " ms",
      "SendMessageTimeout every 100 ms for " + Fixed(s.seconds, 0) +
          " s: " + std::to_string(s.probes) + " probes, " + std::to_string(s.over_second) +
          " over 1 s, " + std::to_string(s.unanswered) + " unanswered in 5 s");
}

}  // namespace

void MeasureScaling(const BenchOptions& options) {
  const auto duration = options.quick ? 5s : 10s;
  Note("scaling: %lld s per size", static_cast<long long>(duration.count()));
  Station station(options.exes);
  WatchedProgram& vantic = station.StartVantic();
  WatchedProgram& floor = station.StartFloor(L"poll_floor.exe", L"", "floor");
  double small_private_kib = -1;  // Vantic's with the 10-byte file
  for (std::size_t n = 0; n < std::size(kSizes); ++n) {
    std::string text = FileText(kSizes[n].bytes);
    text[1] = static_cast<char>('1' + n);  // 21100000, 22100000, ...: pushed as 2487000, ...
    station.dir().WriteFrequency(text);
    station.WaitForPush(vantic, std::to_string(2276000 + (std::stol(text.substr(0, 8)) / 100)));
    PumpFor(600ms);  // the change's own cycle and Set Rig are over
    const Stretch stretch = Watch(station, vantic, floor, duration);
    if (n == 0) small_private_kib = stretch.memory.private_kib;
    Report(SizeName(kSizes[n].bytes), kSizes[n], stretch, small_private_kib);
  }
}

}  // namespace bench
