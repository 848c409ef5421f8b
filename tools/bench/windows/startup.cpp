// SPDX-License-Identifier: MIT
// The start-up part (measurements.h): Vantic from process start until its window shows the
// logger's band, against two floors started by turns with it in the same station: one that
// binds the logger and reads its band as Vantic's start-up does, and an empty window. Then the
// same in a folder Windows virtualizes, where Vantic and the binding floor also find the user's
// VirtualStore through the known folders before their first cycle.
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/bench/windows/measurements.h"
#include "tools/bench/windows/report.h"
#include "tools/bench/windows/spread.h"
#include "tools/drive/program.h"

namespace bench {
namespace {

using namespace std::chrono_literals;

// Milliseconds from just before CreateProcess, each looked at every 2 ms.
struct StartUp {
  double visible = 0;     // the window with its caption is visible
  double band_read = 0;   // the stand-in has answered the getband of the window's band box
  double box_answer = 0;  // the band box, asked, answers with the band
};

// Vantic paints the band it was given at its first message pump, straight after the answer,
// and only then sleeps its first 250 ms, which answers a question put to the box at once. The
// journal's getband line, not the box's answer to this driver's polling, says when the band
// shows.
StartUp StartVantic(Station& station, const drive::ScratchDir& folder, const std::wstring& exe,
                    const std::string& band) {
  station.journal().NewLines();
  const auto start = Clock::now();
  drive::Program program(exe, folder.path(), L"Vantic Interface");
  StartUp times;
  HWND window = nullptr;
  bool read = false;
  while (Clock::now() - start < 60s) {
    const double now = Ms(Clock::now() - start);
    if (window == nullptr) {
      window = drive::FindProcessWindow(program.ProcessId(), nullptr, L"Vantic Interface");
      if (window != nullptr) times.visible = now;
    }
    for (const std::string& line : station.journal().NewLines()) {
      if (!read && line.rfind("getband(", 0) == 0) {
        read = true;
        times.band_read = now;
      }
    }
    if (read && window != nullptr &&
        drive::WindowText(GetDlgItem(window, kVanticBandBox)) == band) {
      times.box_answer = Ms(Clock::now() - start);
      return times;
    }
    Sleep(2);
  }
  throw std::runtime_error("Vantic did not show the logger's band within 60 s");
}

double FloorVisibleMs(const Station& station, const std::wstring& exe) {
  const auto start = Clock::now();
  drive::Program program(exe, station.dir().path(), L"Poll floor");
  while (Clock::now() - start < 60s) {
    if (drive::FindProcessWindow(program.ProcessId(), nullptr, L"Poll floor") != nullptr) {
      return Ms(Clock::now() - start);
    }
    Sleep(2);
  }
  throw std::runtime_error("the floor showed no window within 60 s");
}

// The floor that binds: to the stand-in's journal line of its getband, as Vantic's figure ends.
// It makes Vantic's windows first (its frame and controls, from Vantic's layout table, and the
// screen-reader names of its captioned boxes), so that the two differ only in what they do
// around them. It is started in `folder`, with `more_arguments` after its own.
double FloorBandMs(Station& station, const drive::ScratchDir& folder, const std::wstring& exe,
                   const std::wstring& more_arguments = L"") {
  station.journal().NewLines();
  const auto start = Clock::now();
  drive::Program program(exe, folder.path(), L"Poll floor",
                         L"--read-band-at-start --vantic-windows" + more_arguments);
  while (Clock::now() - start < 60s) {
    for (const std::string& line : station.journal().NewLines()) {
      if (line.rfind("getband(", 0) == 0) return Ms(Clock::now() - start);
    }
    Sleep(2);
  }
  throw std::runtime_error("the binding floor read no band within 60 s");
}

// Vantic's starts and the floors', by turns, all from copies in one folder.
struct Starts {
  std::vector<double> visible, band, answer;  // Vantic's, as StartUp
  std::vector<double> floor_band, empty_visible;
};

// `count` starts each of Vantic and of the binding floor (with `floor_more` after its own
// arguments), and of the empty window when `with_empty`, in turns.
Starts StartByTurns(Station& station, const drive::ScratchDir& folder, const StationExes& exes,
                    int count, const std::wstring& floor_more, bool with_empty) {
  const std::wstring vantic = folder.File(L"vantic_start.exe");
  const std::wstring floor = folder.File(L"poll_floor_start.exe");
  if (!CopyFileW(exes.vantic.c_str(), vantic.c_str(), FALSE) ||
      !CopyFileW(exes.floor.c_str(), floor.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy the programs for the start-up part");
  }
  Starts starts;
  for (int i = 0; i < count; ++i) {
    const StartUp times = StartVantic(station, folder, vantic, "6");
    starts.visible.push_back(times.visible);
    starts.band.push_back(times.band_read);
    starts.answer.push_back(times.box_answer);
    if (with_empty) starts.empty_visible.push_back(FloorVisibleMs(station, floor));
    starts.floor_band.push_back(FloorBandMs(station, folder, floor, floor_more));
  }
  return starts;
}

}  // namespace

void MeasureStartUp(const BenchOptions& options) {
  const int count = options.quick ? 5 : 15;
  Note("start-up: %d starts of Vantic and of the floor, by turns", count);
  const VirtualizedFolder virtualized("28100000\r\n");
  Station station(options.exes);  // the stand-in answers band 6
  station.dir().WriteFrequency("28100000\r\n");
  const Starts here = StartByTurns(station, station.dir(), options.exes, count, L"", true);
  const std::string each = std::to_string(count) + " starts, by turns with the floor's: ";
  Row("Vantic start-up to the logger's band", Spread(here.band),
      each +
          "from just before CreateProcess to the stand-in's journal line of the getband whose "
          "answer the band box shows (6); the window paints it at its next message pump");
  Row("Vantic start-up to its window", Spread(here.visible),
      each + "to its window being visible, before it binds the logger");
  Row("Vantic start-up to its band box answering", Spread(here.answer),
      each +
          "to WM_GETTEXT of the band box answering 6, asked every 2 ms; the loop's first 250 ms "
          "sleep answers it too");
  Row("floor start-up to its window", Spread(here.empty_visible),
      std::to_string(count) +
          " starts of poll_floor, by turns with Vantic's, to its window being visible");
  Row("binding floor start-up to the logger's band", Spread(here.floor_band),
      std::to_string(count) +
          " starts of poll_floor --read-band-at-start --vantic-windows, by turns with Vantic's, "
          "to the stand-in's journal line of its getband");
  FloorRow("start-up to the logger's band, median", Median(here.band), Median(here.floor_band),
           "ms", 0, 1.2,
           std::string("poll_floor --read-band-at-start --vantic-windows: CoInitialize, Vantic's "
                       "frame and its 11 controls made from Vantic's layout table, its captioned "
                       "boxes named for screen readers, shown, then the lookup of the running "
                       "logger, GetEntry, getlogfrequency and getband, to that getband's line") +
               kNoiseSaid,
           0, BootstrapNoise(here.band, here.floor_band, Median));
  FloorRow("start-up to the band against an empty window, median", Median(here.band),
           Median(here.empty_visible), "ms", 0, 0,
           "poll_floor: an empty window under the same Wine, from CreateProcess to visible; no "
           "goal, as the floor binds no logger");

  const Starts there =
      StartByTurns(station, virtualized.folder, options.exes, count, L" --virtual-store", false);
  Row("Vantic start-up to the logger's band in a virtualized folder", Spread(there.band),
      std::to_string(count) +
          " starts in a folder under Program Files (x86), by turns with the floor's there, as "
          "above");
  Row("binding floor start-up to the logger's band in a virtualized folder",
      Spread(there.floor_band),
      std::to_string(count) +
          " starts of poll_floor --read-band-at-start --vantic-windows --virtual-store there, by "
          "turns with Vantic's");
  FloorRow(
      "start-up to the logger's band in a virtualized folder, median", Median(there.band),
      Median(there.floor_band), "ms", 0, 1.1,
      std::string("poll_floor --read-band-at-start --vantic-windows --virtual-store in the same "
                  "folder: as the binding floor, and before binding the known folders' "
                  "LocalAppData for the VirtualStore") +
          kNoiseSaid,
      0, BootstrapNoise(there.band, there.floor_band, Median));
}

}  // namespace bench
