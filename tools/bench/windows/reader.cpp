// SPDX-License-Identifier: MIT
// The screen-reader part (measurements.h): how long a screen reader in another process waits for
// each program's window. One round trip is a call into a box's object it holds (get_accValue);
// one box is the box's WM_GETOBJECT and the four calls into the object it gets (name, value,
// role, state); the whole window is the same for every control, the labels and buttons, whose
// objects are the system's, included. Each program is set against a floor with its own windows
// (poll_floor --vantic-windows or --ostrel-windows: the same controls, the captioned boxes named
// by the same piece, the same values in the boxes read), read the same way at the same moments,
// by turns with it.
#include <ole2.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "tools/bench/windows/measurements.h"
#include "tools/bench/windows/report.h"
#include "tools/bench/windows/spread.h"
#include "tools/drive/screen_reader.h"
#include "tools/drive/text_convert.h"

namespace bench {
namespace {

using namespace std::chrono_literals;

struct ReaderTimes {
  std::vector<double> call_ms, box_ms, window_ms;

  void Add(const ReaderTimes& more) {
    call_ms.insert(call_ms.end(), more.call_ms.begin(), more.call_ms.end());
    box_ms.insert(box_ms.end(), more.box_ms.begin(), more.box_ms.end());
    window_ms.insert(window_ms.end(), more.window_ms.begin(), more.window_ms.end());
  }
};

// The box's value through the object it answered with; empty when it did not answer.
std::string ValueOf(IAccessible* object) {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (FAILED(object->get_accValue(self, &text)) || text == nullptr) return "";
  std::string value = drive::Narrow(text, SysStringLen(text));
  SysFreeString(text);
  return value;
}

// Reads at moments spread over the programs' 250 ms cycle, so that the figures hold wherever in
// it a screen reader happens to ask. A box read wrong stops the part: its figure would mean
// nothing.
ReaderTimes ReadAsAScreenReader(const WatchedProgram& program, int box_id, const std::string& box,
                                int boxes, int windows) {
  std::mt19937 random(2026);
  std::uniform_int_distribution<int> pause_ms(0, 250);
  ReaderTimes times;
  HWND control = GetDlgItem(program.window(), box_id);
  Microsoft::WRL::ComPtr<IAccessible> object;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(object.GetAddressOf())))) {
    throw std::runtime_error(program.name + "'s box answered no object");
  }
  for (int i = 0; i < boxes; ++i) {
    PumpFor(std::chrono::milliseconds(pause_ms(random)));
    const auto start = Clock::now();
    const std::string value = ValueOf(object.Get());
    times.call_ms.push_back(Ms(Clock::now() - start));
    if (value != box) {
      throw std::runtime_error(program.name + "'s box answered \"" + value + "\", not \"" + box +
                               "\"");
    }
  }
  for (int i = 0; i < boxes; ++i) {
    PumpFor(std::chrono::milliseconds(pause_ms(random)));
    const auto start = Clock::now();
    const drive::AccessibleReading reading = drive::ReadAccessible(control);
    times.box_ms.push_back(Ms(Clock::now() - start));
    if (reading.found != S_OK || reading.value != box) {
      throw std::runtime_error(program.name + "'s box read \"" + reading.value + "\", not \"" +
                               box + "\"");
    }
  }
  const std::vector<HWND> controls = drive::ControlsInZOrder(program.window());
  for (int i = 0; i < windows; ++i) {
    PumpFor(std::chrono::milliseconds(pause_ms(random)));
    const auto start = Clock::now();
    for (HWND each : controls) {
      if (drive::ReadAccessible(each).found != S_OK) {
        throw std::runtime_error(program.name + " answered no object for one of its controls");
      }
    }
    times.window_ms.push_back(Ms(Clock::now() - start));
  }
  return times;
}

struct ReaderPlan {
  int pairs, boxes, windows;  // pairs of turns; reads of a box and of the whole window a turn
};

// One box of a program and of its floor, read by pairs of turns (program and floor, then floor
// and program, ...), each turn with as many reads at the same moments, so that a drift of the
// machine's load over the part falls on both alike.
struct ReadByTurns {
  std::vector<ReaderTimes> program_turns, floor_turns;  // pair k is the k-th of each
  ReaderTimes program, floor;                           // all of each one's turns
};

// Each turn's times of one kind.
std::vector<std::vector<double>> Turns(const std::vector<ReaderTimes>& turns,
                                       std::vector<double> ReaderTimes::*times) {
  std::vector<std::vector<double>> each;
  for (const ReaderTimes& turn : turns) each.push_back(turn.*times);
  return each;
}

// The floor stands for the program only while a reader hears the same controls from both: the
// same names (the captioned boxes' among them) and roles, in the same order.
void CheckSameControls(const WatchedProgram& program, const WatchedProgram& floor) {
  const std::vector<HWND> ours = drive::ControlsInZOrder(program.window());
  const std::vector<HWND> floors = drive::ControlsInZOrder(floor.window());
  if (ours.size() != floors.size()) {
    throw std::runtime_error(floor.name + " has " + std::to_string(floors.size()) + " controls, " +
                             program.name + " " + std::to_string(ours.size()));
  }
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const drive::AccessibleReading mine = drive::ReadAccessible(ours[i]);
    const drive::AccessibleReading its = drive::ReadAccessible(floors[i]);
    if (mine.name != its.name || mine.role != its.role) {
      throw std::runtime_error(floor.name + "'s control " + std::to_string(i + 1) + " reads as \"" +
                               its.name + "\", " + program.name + "'s as \"" + mine.name + "\"");
    }
  }
}

ReadByTurns ReadByTurnsWithFloor(const WatchedProgram& program, const WatchedProgram& floor,
                                 int box_id, const std::string& box, const ReaderPlan& plan) {
  CheckSameControls(program, floor);
  ReadByTurns times;
  for (int pair = 0; pair < plan.pairs; ++pair) {
    for (int k = 0; k < 2; ++k) {
      const bool program_first = pair % 2 == 0;
      const bool ours = (k == 0) == program_first;
      const ReaderTimes turn =
          ReadAsAScreenReader(ours ? program : floor, box_id, box, plan.boxes, plan.windows);
      (ours ? times.program_turns : times.floor_turns).push_back(turn);
      (ours ? times.program : times.floor).Add(turn);
    }
  }
  return times;
}

void PrintReader(const WatchedProgram& program, const char* box, const ReaderTimes& times,
                 std::size_t controls) {
  Row(program.name + " screen reader: one round trip to a box", Spread(times.call_ms),
      std::to_string(times.call_ms.size()) + " calls of get_accValue, at random moments of the " +
          "cycle, into the object its " + box + " box answered, from another process");
  Row(program.name + " screen reader: one box", Spread(times.box_ms),
      std::to_string(times.box_ms.size()) + " reads of its " + box +
          " box at random moments of the cycle: AccessibleObjectFromWindow, then get_accName, "
          "get_accValue, get_accRole, get_accState, from another process");
  Row(program.name + " screen reader: the whole window", Spread(times.window_ms),
      std::to_string(times.window_ms.size()) + " reads of all its " + std::to_string(controls) +
          " controls, each as the box above");
}

// The program's box and whole window against its floor's, medians; `goal` for both.
void PrintAgainstFloor(const std::string& name, const ReadByTurns& times,
                       const std::string& floor_options, double goal) {
  const std::string how = "poll_floor " + floor_options +
                          " polling the same file: the program's frame and controls from its "
                          "layout table, its captioned boxes named by the programs' own piece, "
                          "the band and the reading in their boxes; read the same way, at the "
                          "same moments, by turns with it";
  for (const auto& [figure, times_of, decimals] :
       {std::tuple{" screen reader: one box, median", &ReaderTimes::box_ms, 2},
        std::tuple{" screen reader: the whole window, median", &ReaderTimes::window_ms, 1}}) {
    const auto program_turns = Turns(times.program_turns, times_of);
    const auto floor_turns = Turns(times.floor_turns, times_of);
    FloorRow(name + figure, Median(times.program.*times_of), Median(times.floor.*times_of), "ms",
             decimals, goal, how + TurnedNoiseSaid(program_turns, floor_turns, Median), 0,
             TurnedNoise(program_turns, floor_turns, Median));
  }
}

// The floor with the program's windows, showing what the program shows in the boxes read.
WatchedProgram& StartFloorWithWindows(Station& station, const wchar_t* copy_name,
                                      const std::wstring& arguments, const char* name, int box_id,
                                      const std::string& box) {
  WatchedProgram& floor = station.StartFloor(copy_name, arguments, name);
  if (!floor.program->WaitForText(box_id, box, 30s)) {
    throw std::runtime_error(std::string(name) + " did not show \"" + box + "\"");
  }
  return floor;
}

}  // namespace

void MeasureReader(const BenchOptions& options) {
  // Reads are cheap: what bounds a row's noise is the number of pairs of turns.
  const ReaderPlan plan = options.quick ? ReaderPlan{4, 10, 4} : ReaderPlan{8, 20, 6};
  Note("screen reader: %d pairs of turns, each turn %d reads of a box and %d of the whole window",
       plan.pairs, plan.boxes, plan.windows);
  Station station(options.exes);
  station.dir().WriteFrequency("28100000\r\n");
  WatchedProgram& vantic = station.StartVantic();
  station.WaitForPush(vantic, "2557000");
  WatchedProgram& ostrel = station.StartOstrel();
  if (!ostrel.program->WaitForText(kOstrelInBox, "28100000", 30s)) {
    throw std::runtime_error("Ostrel did not show the reading");
  }
  const std::wstring show = L" --read-band-at-start --show-reading";
  WatchedProgram& vantic_floor =
      StartFloorWithWindows(station, L"poll_floor_reader_vantic.exe", L"--vantic-windows" + show,
                            "Vantic's floor", kVanticBandBox, "6");
  WatchedProgram& ostrel_floor =
      StartFloorWithWindows(station, L"poll_floor_reader_ostrel.exe", L"--ostrel-windows" + show,
                            "Ostrel's floor", kOstrelInBox, "28100000");
  PumpFor(1s);  // the first cycles' change handling is over
  const ReadByTurns vantic_times =
      ReadByTurnsWithFloor(vantic, vantic_floor, kVanticBandBox, "6", plan);
  const ReadByTurns ostrel_times =
      ReadByTurnsWithFloor(ostrel, ostrel_floor, kOstrelInBox, "28100000", plan);
  PrintReader(vantic, "band", vantic_times.program,
              drive::ControlsInZOrder(vantic.window()).size());
  PrintReader(vantic_floor, "band", vantic_times.floor,
              drive::ControlsInZOrder(vantic_floor.window()).size());
  PrintReader(ostrel, "In", ostrel_times.program, drive::ControlsInZOrder(ostrel.window()).size());
  PrintReader(ostrel_floor, "In", ostrel_times.floor,
              drive::ControlsInZOrder(ostrel_floor.window()).size());
  PrintAgainstFloor("Vantic", vantic_times, "--vantic-windows" + drive::Narrow(show), 1.1);
  PrintAgainstFloor("Ostrel", ostrel_times, "--ostrel-windows" + drive::Narrow(show), 1.1);
}

}  // namespace bench
