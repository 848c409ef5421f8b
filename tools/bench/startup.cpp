// The start-up part (measurements.h): Vantic from process start until its window shows the
// logger's band, against the floor's empty window, started by turns in the same station.
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/bench/measurements.h"
#include "tools/bench/report.h"
#include "tools/bench/spread.h"
#include "tools/drive/text_convert.h"

namespace bench {
namespace {

using namespace std::chrono_literals;

std::string BoxText(HWND box) {
  wchar_t text[64];
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(box, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 1000,
                           &length)) {
    return "";
  }
  return drive::Narrow(std::wstring(text, length));
}

// Milliseconds from just before CreateProcess until the window with that caption is visible
// and, when band_box is not 0, that box shows `band`. Looked at every 2 ms.
double StartUpMs(const std::wstring& exe, const std::wstring& folder, const wchar_t* caption,
                 int band_box, const std::string& band) {
  const auto start = Clock::now();
  drive::Program program(exe, folder, caption);
  HWND window = nullptr;
  while (Clock::now() - start < 60s) {
    if (window == nullptr) window = drive::FindProcessWindow(program.ProcessId(), nullptr, caption);
    if (window != nullptr && (band_box == 0 || BoxText(GetDlgItem(window, band_box)) == band)) {
      return Ms(Clock::now() - start);
    }
    Sleep(2);
  }
  throw std::runtime_error(drive::Narrow(exe) + " did not come up within 60 s");
}

}  // namespace

void MeasureStartUp(const BenchOptions& options) {
  const int starts = options.quick ? 5 : 15;
  Note("start-up: %d starts of Vantic and of the floor, by turns", starts);
  Station station(options.exes);  // the stand-in answers band 6
  const std::wstring vantic = station.dir().File(L"vantic_start.exe");
  const std::wstring floor = station.dir().File(L"poll_floor_start.exe");
  if (!CopyFileW(options.exes.vantic.c_str(), vantic.c_str(), FALSE) ||
      !CopyFileW(options.exes.floor.c_str(), floor.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy the programs for the start-up part");
  }
  station.dir().WriteFrequency("28100000\r\n");
  std::vector<double> vantic_ms, floor_ms;
  for (int i = 0; i < starts; ++i) {
    vantic_ms.push_back(
        StartUpMs(vantic, station.dir().path(), L"Vantic Interface", kVanticBandBox, "6"));
    floor_ms.push_back(StartUpMs(floor, station.dir().path(), L"Poll floor", 0, ""));
  }
  Row("Vantic start-up to the logger's band", Spread(vantic_ms),
      std::to_string(starts) +
          " starts: from just before CreateProcess to its band box showing "
          "the stand-in's band (6), looked at every 2 ms");
  Row("floor start-up to its window", Spread(floor_ms),
      std::to_string(starts) +
          " starts of poll_floor, by turns with Vantic's, to its window "
          "being visible");
  FloorRow("start-up, median", Percentile(vantic_ms, 0.5), Percentile(floor_ms, 0.5), "ms", 0, 1.2,
           "poll_floor: an empty window under the same Wine, from CreateProcess to visible");
}

}  // namespace bench
