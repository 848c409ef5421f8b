// SPDX-License-Identifier: MIT
#include "tools/bench/windows/measurements.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tools/bench/windows/process_figures.h"
#include "tools/bench/windows/report.h"
#include "tools/bench/windows/spread.h"
#include "tools/bench/windows/turns.h"
#include "tools/drive/environment.h"
#include "tools/drive/journal_lines.h"
#include "tools/drive/program.h"
#include "tools/drive/text_convert.h"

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
  // One line is ten characters, so the index is the size modulo 10. The last line may be cut
  // short: 1024 bytes end in "2810".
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

// Each program's processor time over the same window, all polling at once, in ms a minute.
std::vector<double> IdleMsPerMinute(const std::vector<WatchedProgram*>& watched,
                                    Clock::duration window, const std::string& when) {
  std::vector<CpuSample> before;
  for (WatchedProgram* w : watched) before.push_back(w->Cpu());
  bool server_found = false;
  double server0 = WineserverSeconds(&server_found);
  auto start = Clock::now();
  PumpFor(window);
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  bool server_again = false;
  double server1 = WineserverSeconds(&server_again);
  std::vector<double> per_min;
  for (std::size_t i = 0; i < watched.size(); ++i) {
    CpuSample after = watched[i]->Cpu();
    std::string source;
    double cpu = CpuBetween(before[i], after, &source);
    per_min.push_back(cpu * 60 / elapsed * 1e3);
    Row(watched[i]->name + " idle processor time, " + when,
        Fixed(per_min.back(), 1) + " ms/min (" + Fixed(cpu / elapsed * 100, 3) + " %)",
        "user+kernel over " + Fixed(elapsed, 0) +
            " s of polling an unchanged 10-byte file, all at once; " + source + "; " +
            WindowsCpuNote(before[i], after));
  }
  if (server_found && server_again) {
    double cpu = server1 - server0;
    Row("wineserver processor time, " + when,
        Fixed(cpu * 60 / elapsed * 1e3, 0) + " ms/min (" + Fixed(cpu / elapsed * 100, 2) + " %)",
        "/proc/<pid>/stat utime+stime (" + std::to_string(ClockTicks()) +
            " ticks/s); serves the programs, the floors, the stand-in and this driver");
  }
  return per_min;
}

// The turns of the rows with goals: long enough for a 1.05 or 1.1 goal to stand clear of the
// noise, which in 15-s windows is some 16 % from run to run.
TurnPlan IdleTurns(const BenchOptions& options) {
  return options.quick ? TurnPlan{8s, 2, 4} : TurnPlan{15s, 4, 8};
}

// Each turn's figures, as rows, for the record.
void TurnRows(const std::vector<WatchedProgram*>& programs, const TurnRun& run,
              const std::string& when) {
  for (std::size_t i = 0; i < programs.size(); ++i) {
    std::string blocks;
    for (const std::vector<double>& block : run.by_block) {
      blocks += (blocks.empty() ? "" : ", ") + Fixed(block[i], 1);
    }
    Row(programs[i]->name + " idle processor time by turns, " + when,
        Fixed(run.per_min[i], 1) + " ms/min",
        "alone, the others paused; its turns' figures in ms/min: " + blocks);
  }
}

}  // namespace

// Each window's edit box that holds the focus blinks its caret only while the window is in
// front, and the last window shown is. So first Ostrel is shown last, then a floor with a
// focused edit box is, which puts both programs behind, as the plain floor always is.
void MeasureIdle(const BenchOptions& options) {
  const auto duration = options.quick ? 15s : 60s;
  const TurnPlan turns = IdleTurns(options);
  Note("idle: %.0f s with Ostrel in front, then by turns of %.0f s",
       std::chrono::duration<double>(duration).count(),
       std::chrono::duration<double>(turns.turn).count());
  Station station(options.exes);
  station.dir().WriteFrequency("28100000\r\n");
  WatchedProgram& vantic = station.StartVantic();
  station.WaitForPush(vantic, "2557000");
  WatchedProgram& floor = station.StartFloor(L"poll_floor.exe", L"", "floor");
  WatchedProgram& ostrel = station.StartOstrel();
  if (!ostrel.program->WaitForText(kOstrelInBox, "28100000", 30s)) {
    throw std::runtime_error("Ostrel did not show the reading");
  }
  PumpFor(1s);  // the first cycles' change handling is over
  const std::vector<double> front =
      IdleMsPerMinute({&vantic, &ostrel, &floor}, duration, "Ostrel in front");
  WatchedProgram& edit_floor =
      station.StartFloor(L"poll_floor_edit.exe", L"--focused-edit", "floor with a focused edit");
  PumpFor(1s);
  const std::vector<double> caret =
      IdleMsPerMinute({&floor, &edit_floor}, duration / 2, "the edit floor in front");
  TurnRun run;
  {
    // The edit floor stays in front, its caret still: the programs' windows are behind, as the
    // plain floor's always is.
    const Paused in_front(edit_floor);
    run = IdleByTurns({&vantic, &ostrel, &floor}, turns, {{0, 2, 1.1}, {1, 2, 1.1}});
  }
  TurnRows({&vantic, &ostrel, &floor}, run, "all windows behind");
  const std::string how =
      "poll_floor: an empty window, the same PeekMessage/IsDialogMessage/Translate/Dispatch "
      "pump, a 250 ms sleep that answers sent messages and repaints as the programs' does "
      "(MsgWaitForMultipleObjectsEx to a deadline), open, read, close; all windows behind; ";
  FloorRow("Vantic idle processor time", run.per_min[0], run.per_min[2], "ms/min", 1, 1.1,
           how + TurnsSaid(run, turns, 0, 2), 0, TurnNoise(run, 0, 2));
  FloorRow("Ostrel idle processor time", run.per_min[1], run.per_min[2], "ms/min", 1, 1.1,
           how + TurnsSaid(run, turns, 1, 2), 0, TurnNoise(run, 1, 2));
  FloorRow("Ostrel idle, its window in front", front[1], front[2], "ms/min", 1, 0,
           "the plain floor, all polling at once, Ostrel shown last (its focused edit box "
           "blinks its caret)");
  FloorRow("floor with a focused edit, in front", caret[1], caret[0], "ms/min", 1, 0,
           "poll_floor --focused-edit shown last against the plain floor, both polling at once: "
           "the price of a blinking caret");
}

// A folder Windows virtualizes, under Program Files (x86), and its VirtualStore copy left two
// days ago: the programs look at both files' times each cycle and read the folder's own.
void MeasureVirtualStore(const BenchOptions& options) {
  const TurnPlan turns = IdleTurns(options);
  Note("virtual store: by turns of %.0f s", std::chrono::duration<double>(turns.turn).count());
  // Made before the station, so that they outlive the programs started in them.
  const drive::ScratchDir folder(drive::EnvironmentText(L"ProgramFiles(x86)") +
                                 L"\\bench-station-" + std::to_wstring(GetCurrentProcessId()));
  const drive::ScratchDir store(drive::EnvironmentText(L"LOCALAPPDATA") + L"\\VirtualStore" +
                                folder.path().substr(2));
  Station station(options.exes);
  store.WriteFrequency("28100000\r\n");
  SetWrittenDaysAgo(store.File(L"ft1000file"), 2);
  folder.WriteFrequency("28100000\r\n");
  station.dir().WriteFrequency("28100000\r\n");
  WatchedProgram& vantic = station.StartVantic(&folder);
  station.WaitForPush(vantic, "2557000");
  WatchedProgram& ordinary = station.StartVantic();
  station.WaitForPush(ordinary, "2557000");
  ordinary.name = "Vantic in an ordinary folder";
  vantic.name = "Vantic in a virtualized folder";
  WatchedProgram& floor = station.StartFloor(L"poll_floor_store.exe", L"--virtual-store",
                                             "floor reading the newer of two", &folder);
  WatchedProgram& plain = station.StartFloor(L"poll_floor.exe", L"", "floor", &folder);
  PumpFor(1s);  // the first cycles' change handling is over
  const std::vector<WatchedProgram*> programs{&vantic, &floor, &ordinary, &plain};
  const TurnRun run = IdleByTurns(programs, turns, {{0, 1, 1.05}});
  TurnRows(programs, run, "all windows behind");
  const std::vector<double>& per_min = run.per_min;
  FloorRow("Vantic idle processor time in a virtualized folder", per_min[0], per_min[1], "ms/min",
           1, 1.05,
           "poll_floor --virtual-store in the same folder: the known folders' LocalAppData at "
           "start, then each cycle GetFileAttributesExW of the folder's ft1000file and of its "
           "VirtualStore copy (two days older) and the newer opened, read, closed; " +
               TurnsSaid(run, turns, 0, 1),
           0, TurnNoise(run, 0, 1));
  FloorRow("floor reading the newer of two, against the plain floor", per_min[1], per_min[3],
           "ms/min", 1, 0,
           "poll_floor in the same folder, which opens the folder's file alone: the price of the "
           "two times a cycle; " +
               TurnsSaid(run, turns, 1, 3));
  FloorRow("Vantic in a virtualized folder, against Vantic in an ordinary one", per_min[0],
           per_min[2], "ms/min", 1, 0,
           "the same Vantic in the station's scratch folder; " + TurnsSaid(run, turns, 0, 2));
}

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

void MeasureStability(const BenchOptions& options) {
  const auto first = options.quick ? 15s : 60s;
  const auto second = options.quick ? 90s : 420s;
  Note("stability: samples after %lld s and %lld s", static_cast<long long>(first.count()),
       static_cast<long long>(second.count()));
  Station station(options.exes);
  const PollingPrograms programs = StartBothBesideBindingFloor(station, L"poll_floor_bind.exe");
  WatchedProgram &vantic = *programs.vantic, &ostrel = *programs.ostrel, &floor = *programs.floor;

  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  const drive::ScratchDir& dir = station.dir();
  auto start = Clock::now();
  std::thread writer([&] {
    // Four readings a second, each different from the one before.
    for (int i = 1; !stop; ++i) {
      std::this_thread::sleep_until(start + i * 250ms);
      dir.RewriteFrequencyInPlace(std::to_string(2820000 + 100 * (i % 1000)) + "\r\n");
      ++written;
    }
  });
  struct Sample {
    MemorySample vantic, ostrel, floor;
  };
  PumpFor(start + first - Clock::now());
  Sample a{vantic.Memory(), ostrel.Memory(), floor.Memory()};
  int vantic_before = 0;
  for (const std::string& line : station.journal().NewLines()) {
    vantic_before += IsPush(line) && !IsFloorPush(line);
  }
  Note("stability: first sample taken");
  PumpFor(start + second - Clock::now());
  Sample b{vantic.Memory(), ostrel.Memory(), floor.Memory()};
  int vantic_bindings = 0, floor_bindings = 0;
  for (const std::string& line : station.journal().NewLines()) {
    if (!IsPush(line)) continue;
    ++(IsFloorPush(line) ? floor_bindings : vantic_bindings);
  }
  stop = true;
  writer.join();
  auto per_binding = [](double before_kib, double after_kib, int bindings) {
    return bindings > 0 && before_kib >= 0 && after_kib >= 0
               ? (after_kib - before_kib) * 1024 / bindings
               : std::nan("");
  };
  const double vantic_growth =
      per_binding(a.vantic.private_kib, b.vantic.private_kib, vantic_bindings);
  const double floor_growth = per_binding(a.floor.private_kib, b.floor.private_kib, floor_bindings);
  Row("Vantic private memory growth per binding", Fixed(vantic_growth, 0) + " B",
      std::to_string(vantic_bindings) + " bindings (pushes) between the samples");
  Row("floor private memory growth per binding", Fixed(floor_growth, 0) + " B",
      std::to_string(floor_bindings) +
          " bindings between the samples; poll_floor --bind: "
          "GetActiveObject, the same calls, Release, beside Vantic on the same file");
  // Growth is held against at least 1 B: a floor that does not grow is still a floor. /proc
  // counts whole 4 KiB pages, which is the figure's resolution.
  const double page_per_binding = 4096.0 / std::max(std::min(vantic_bindings, floor_bindings), 1);
  FloorRow("private memory growth per binding", vantic_growth, std::max(floor_growth, 1.0), "B", 0,
           1.0,
           "poll_floor --bind beside Vantic in the same run; max(floor's growth, 1 B); one 4 KiB "
           "page is " +
               Fixed(page_per_binding, 0) + " B a binding here",
           page_per_binding);
  const int pushes = vantic_before + vantic_bindings;

  const std::string when = Fixed(std::chrono::duration<double>(first).count() / 60, 1) +
                           " min -> " +
                           Fixed(std::chrono::duration<double>(second).count() / 60, 1) + " min";
  auto kib = [](double before, double after) {
    if (before < 0 || after < 0) return std::string("n/a");
    return Fixed(before, 0) + " -> " + Fixed(after, 0) + " KiB (" + (after >= before ? "+" : "") +
           Fixed(after - before, 0) + ")";
  };
  for (auto [name, x, y] :
       {std::tuple{"Vantic", &a.vantic, &b.vantic}, std::tuple{"Ostrel", &a.ostrel, &b.ostrel}}) {
    Row(std::string(name) + " private memory, " + when, kib(x->private_kib, y->private_kib),
        "/proc smaps_rollup Private_Clean + Private_Dirty; the file changes 4 times a second");
    Row(std::string(name) + " working set, " + when, kib(x->working_set_kib, y->working_set_kib),
        "GetProcessMemoryInfo WorkingSetSize");
    Row(std::string(name) + " handles, " + when,
        std::to_string(x->handles) + " -> " + std::to_string(y->handles) + " (" +
            (y->handles >= x->handles ? "+" : "") + std::to_string(y->handles - x->handles) + ")",
        "NtQuerySystemInformation HandleCount (GetProcessHandleCount reads " +
            std::to_string(y->reported_handles) + " under Wine)");
  }
  Row("changes written / pushed, stability run",
      std::to_string(written.load()) + " / " + std::to_string(pushes),
      "Vantic's pushes; a change within the same cycle as the one before is read together "
      "with it");
}

}  // namespace bench
