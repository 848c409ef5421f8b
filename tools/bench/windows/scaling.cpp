// SPDX-License-Identifier: MIT
// The scaling part (measurements.h): Vantic and the floor polling unchanged files of 10 B to
// 256 MiB, processor time per cycle and memory.
#include <algorithm>
#include <chrono>
#include <string>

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

std::string FileText(std::size_t size) {  // as the native benchmark: "28100000\r\n" repeated
  static const char kLine[] = "28100000\r\n";
  std::string text;
  text.reserve(size);
  while (text.size() < size) text += kLine[text.size() % 10];
  return text;
}

std::string SizeName(std::size_t size) {
  if (size >= (1u << 20)) return std::to_string(size >> 20) + " MiB";
  if (size >= 1024) return std::to_string(size >> 10) + " KiB";
  return std::to_string(size) + " B";
}

}  // namespace

void MeasureScaling(const BenchOptions& options) {
  const auto duration = options.quick ? 5s : 10s;
  Note("scaling: %lld s per size", static_cast<long long>(duration.count()));
  Station station(options.exes);
  WatchedProgram& vantic = station.StartVantic();
  WatchedProgram& floor = station.StartFloor(L"poll_floor.exe", L"", "floor");
  double small_private_kib = -1;  // Vantic's with the 10-byte file
  // Each file's reading differs in its first eight characters, so that each is pushed once. The
  // long readings' goals: a 16 MiB cycle within 2 x the floor's, a 256 MiB one within 2.2 x.
  struct Size {
    std::size_t bytes;
    double goal_ratio;  // 0: no goal
  };
  const Size sizes[] = {{10, 0},       {1024, 0},        {64u << 10, 0},
                        {1u << 20, 0}, {16u << 20, 2.0}, {256u << 20, 2.2}};
  int n = 0;
  for (const auto [size, goal_ratio] : sizes) {
    std::string text = FileText(size);
    text[1] = static_cast<char>('1' + n);  // 21100000, 22100000, ...: pushed as 2487000, ...
    const std::string khz = std::to_string(2276000 + (std::stol(text.substr(0, 8)) / 100));
    ++n;
    station.dir().WriteFrequency(text);
    station.WaitForPush(vantic, khz);
    PumpFor(600ms);  // the change's own cycle and Set Rig are over
    station.journal().NewLines();
    CpuSample c0 = vantic.Cpu(), f0 = floor.Cpu();
    auto start = Clock::now();
    // Both windows are asked the same questions, so that answering them costs both alike.
    double slowest = 0, floor_slowest = 0;
    int probes = 0, over_second = 0, unanswered = 0;
    while (Clock::now() - start < duration) {
      double ms = AnswerMs(vantic.window());
      const double floor_ms = AnswerMs(floor.window());
      ++probes;
      if (ms < 0) {
        ++unanswered;
      } else {
        slowest = std::max(slowest, ms);
        if (ms > 1000) ++over_second;
      }
      floor_slowest = std::max(floor_slowest, floor_ms);
      PumpFor(100ms);
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    CpuSample c1 = vantic.Cpu(), f1 = floor.Cpu();
    MemorySample m = vantic.Memory(), fm = floor.Memory();
    int pushes = 0;
    for (const std::string& line : station.journal().NewLines()) pushes += IsPush(line);
    std::string source;
    double cpu = CpuBetween(c0, c1, &source);
    // A cycle is the 250 ms sleep plus the work: cycles = T / (0.25 + c) and c = cpu / cycles.
    double per_cycle = 0.25 * cpu / (elapsed - cpu);
    double cycles = elapsed / (0.25 + per_cycle);
    std::string floor_source;
    double floor_cpu = CpuBetween(f0, f1, &floor_source);
    double floor_per_cycle = 0.25 * floor_cpu / (elapsed - floor_cpu);
    const std::string name = SizeName(size);
    Row("floor processor time per cycle, " + name + " unchanged",
        Fixed(floor_per_cycle * 1e3, 3) + " ms, private " + MiB(fm.private_kib),
        "poll_floor beside Vantic on the same file: ReadFile in 64 KiB blocks, the text kept "
        "nowhere, its window asked WM_GETTEXT as Vantic's (slowest answer " +
            Fixed(floor_slowest, 0) + " ms); estimated as for Vantic; " + floor_source);
    if (size == sizes[0].bytes) small_private_kib = m.private_kib;
    if (goal_ratio > 0) {
      FloorRow("processor time per cycle, " + name + " unchanged", per_cycle * 1e3,
               floor_per_cycle * 1e3, "ms", 2, goal_ratio,
               "poll_floor reading the same file beside Vantic in 64 KiB ReadFile blocks, its "
               "window asked WM_GETTEXT every 100 ms as Vantic's, processor time per cycle "
               "estimated the same way");
    }
    if (size == 16u << 20) {
      // Read in blocks, an unchanged file needs no copy of its text: what the program holds
      // with a 10-byte file, plus room for two blocks, is what it may hold with any file.
      const double bound_kib = small_private_kib + 128;
      // In KiB: a bound this close to the figure needs more than a tenth of a MiB to be read.
      FloorRow("private memory, " + name + " unchanged", m.private_kib, bound_kib, "KiB", 0, 1.0,
               "Vantic's own private memory with the 10-byte file (" + MiB(small_private_kib) +
                   ") + 128 KiB (two 64 KiB blocks); no copy of the text");
    }
    Row("Vantic processor time per cycle, " + name + " unchanged",
        Fixed(per_cycle * 1e3, 3) + " ms",
        Fixed(cpu * 1e3, 1) + " ms over " + Fixed(elapsed, 1) + " s / about " + Fixed(cycles, 0) +
            " cycles (estimated: T / (250 ms + per-cycle time)); " + source + "; " +
            std::to_string(pushes) + " pushes meanwhile");
    Row("Vantic memory, " + name + " unchanged",
        "WS " + MiB(m.working_set_kib) + ", private " + MiB(m.private_kib),
        "GetProcessMemoryInfo WorkingSetSize; private: /proc smaps_rollup Private_Clean + "
        "Private_Dirty (its PrivateUsage reads " +
            MiB(m.private_usage_kib) + " under Wine)");
    Row("Vantic slowest WM_GETTEXT answer, " + name, Fixed(slowest, 0) + " ms",
        "SendMessageTimeout every 100 ms for " + Fixed(elapsed, 0) +
            " s: " + std::to_string(probes) + " probes, " + std::to_string(over_second) +
            " over 1 s, " + std::to_string(unanswered) + " unanswered in 5 s");
  }
}

}  // namespace bench
