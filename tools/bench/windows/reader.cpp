// SPDX-License-Identifier: MIT
// The screen-reader part (measurements.h): how long a screen reader in another process waits for
// each program's window. One round trip is a call into a box's object it holds (get_accValue);
// one box is the box's WM_GETOBJECT and the four calls into the object it gets (name, value,
// role, state); the whole window is the same for every control, the labels and buttons, whose
// objects are the system's, included.
#include <ole2.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <random>
#include <stdexcept>
#include <string>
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

}  // namespace

void MeasureReader(const BenchOptions& options) {
  const int boxes = options.quick ? 20 : 60;
  const int windows = options.quick ? 3 : 10;
  Note("screen reader: %d reads of a box and %d of the whole window, each program", boxes, windows);
  Station station(options.exes);
  station.dir().WriteFrequency("28100000\r\n");
  WatchedProgram& vantic = station.StartVantic();
  station.WaitForPush(vantic, "2557000");
  WatchedProgram& ostrel = station.StartOstrel();
  if (!ostrel.program->WaitForText(kOstrelInBox, "28100000", 30s)) {
    throw std::runtime_error("Ostrel did not show the reading");
  }
  PumpFor(1s);  // the first cycles' change handling is over
  PrintReader(vantic, "band", ReadAsAScreenReader(vantic, kVanticBandBox, "6", boxes, windows),
              drive::ControlsInZOrder(vantic.window()).size());
  PrintReader(ostrel, "In", ReadAsAScreenReader(ostrel, kOstrelInBox, "28100000", boxes, windows),
              drive::ControlsInZOrder(ostrel.window()).size());
}

}  // namespace bench
