// SPDX-License-Identifier: MIT
// The idle and calls parts (measurements.h): processor time of programs polling an unchanged
// file, the rows with goals by turns (turns.h), and the system calls of their cycles.
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/bench/windows/cycle_calls.h"
#include "tools/bench/windows/measurements.h"
#include "tools/bench/windows/process_figures.h"
#include "tools/bench/windows/report.h"
#include "tools/bench/windows/spread.h"
#include "tools/bench/windows/turns.h"
#include "tools/drive/scratch_dir.h"

namespace bench {
namespace {

using namespace std::chrono_literals;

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

// A window's focused edit box blinks its caret only while the window is in front, and the last
// window shown is: a floor with a focused edit box, shown last and paused, keeps the programs'
// windows behind, as the plain floor's always is.
void MeasureIdle(const BenchOptions& options) {
  const TurnPlan turns = IdleTurns(options);
  Note("idle: by turns of %.0f s", std::chrono::duration<double>(turns.turn).count());
  Station station(options.exes);
  station.dir().WriteFrequency("28100000\r\n");
  WatchedProgram& vantic = station.StartVantic();
  station.WaitForPush(vantic, "2557000");
  WatchedProgram& floor = station.StartFloor(L"poll_floor.exe", L"", "floor");
  WatchedProgram& ostrel = station.StartOstrel();
  if (!ostrel.program->WaitForText(kOstrelInBox, "28100000", 30s)) {
    throw std::runtime_error("Ostrel did not show the reading");
  }
  WatchedProgram& edit_floor =
      station.StartFloor(L"poll_floor_edit.exe", L"--focused-edit", "floor with a focused edit");
  PumpFor(1s);  // the first cycles' change handling is over
  TurnRun run;
  {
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
}

// Each program's idle cycle against the floor's that does the same job at its least, counted in
// system calls (cycle_calls.h): in the station's folder the plain floor; in a folder Windows
// virtualizes (under Program Files (x86)), whose VirtualStore copy was left two days ago, the
// floor that looks at both files' times each cycle and reads the newer. A count is exact: the
// goal is the floor's count, and one call more a cycle misses it.
void MeasureCalls(const BenchOptions& options) {
  const auto duration = options.quick ? 6s : 15s;
  Note("calls: strace of each program for %.0f s", std::chrono::duration<double>(duration).count());
  const std::string text = "28100000\r\n";
  const VirtualizedFolder virtualized(text);
  const drive::ScratchDir& folder = virtualized.folder;
  Station station(options.exes);
  station.dir().WriteFrequency(text);
  WatchedProgram& vantic = station.StartVantic();
  station.WaitForPush(vantic, "2557000");
  WatchedProgram& stored = station.StartVantic(&folder);
  station.WaitForPush(stored, "2557000");
  WatchedProgram& ostrel = station.StartOstrel();
  if (!ostrel.program->WaitForText(kOstrelInBox, "28100000", 30s)) {
    throw std::runtime_error("Ostrel did not show the reading");
  }
  // Each floor makes the program's own windows: a plain one checks its display twice more a cycle.
  WatchedProgram& vantic_floor =
      station.StartFloor(L"poll_floor_vantic.exe", L"--vantic-windows", "Vantic's floor");
  WatchedProgram& ostrel_floor =
      station.StartFloor(L"poll_floor_ostrel.exe", L"--ostrel-windows", "Ostrel's floor");
  WatchedProgram& store_floor = station.StartFloor(
      L"poll_floor_store.exe", L"--vantic-windows --virtual-store", "store floor", &folder);
  // Shown last, it keeps the programs' windows behind, their carets still.
  station.StartFloor(L"poll_floor_edit.exe", L"--focused-edit", "floor in front");
  PumpFor(1s);  // the first cycles' change handling is over
  const auto calls =
      CallsPerCycle({&vantic, &ostrel, &stored, &vantic_floor, &ostrel_floor, &store_floor}, text,
                    duration, station.dir());
  const auto row = [&](const std::string& figure, std::size_t program, std::size_t floor_index,
                       const std::string& how_floor) {
    const auto median = [](const std::vector<int>& counts) {
      return Median(std::vector<double>(counts.begin(), counts.end()));
    };
    const auto range = [](const std::vector<int>& counts) {
      const auto [low, high] = std::minmax_element(counts.begin(), counts.end());
      return std::to_string(counts.size()) + " cycles, " + std::to_string(*low) + " to " +
             std::to_string(*high);
    };
    FloorRow(figure, median(calls[program]), median(calls[floor_index]), "calls", 0, 1.0,
             how_floor + "; strace -f of each Wine process at once, all windows behind, the " +
                 "median cycle's system calls (the program's " + range(calls[program]) +
                 ", the floor's " + range(calls[floor_index]) + ")");
  };
  const std::string plain =
      " in the same folder: the program's windows, the same pump and 250 ms sleep, open, read, "
      "close";
  row("Vantic system calls per idle cycle", 0, 3, "poll_floor --vantic-windows" + plain);
  row("Ostrel system calls per idle cycle", 1, 4, "poll_floor --ostrel-windows" + plain);
  row("Vantic system calls per idle cycle in a virtualized folder", 2, 5,
      "poll_floor --vantic-windows --virtual-store in the same folder: the known folders' "
      "LocalAppData at start, "
      "then each cycle GetFileAttributesExW of the folder's ft1000file and of its VirtualStore "
      "copy (two days older) and the newer opened, read, closed");
}

}  // namespace bench
