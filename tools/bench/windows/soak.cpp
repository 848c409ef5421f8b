// SPDX-License-Identifier: MIT
// The soak part (measurements.h): a contest weekend's wear, accelerated. Both programs and a floor
// are asked screen-reader questions as fast as they answer, with the file unchanged; then the
// file changes every 300 ms with no questions. Each phase's private memory growth is divided by
// its questions or pushes and set against the floor's.
#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/bench/windows/measurements.h"
#include "tools/bench/windows/report.h"
#include "tools/drive/journal_lines.h"

namespace bench {
namespace {

using namespace std::chrono_literals;

// One question as a screen reader puts it: the box's object, then its name, value, role and
// state, then the object let go.
bool Ask(HWND box) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(box, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&object)))) {
    return false;
  }
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (SUCCEEDED(object->get_accName(self, &text))) SysFreeString(text);
  text = nullptr;
  if (SUCCEEDED(object->get_accValue(self, &text))) SysFreeString(text);
  VARIANT answer;
  VariantInit(&answer);
  object->get_accRole(self, &answer);
  VariantClear(&answer);
  object->get_accState(self, &answer);
  VariantClear(&answer);
  object->Release();
  return true;
}

// A screen reader of its own for each window: one thread (and one connection to the program, as
// a screen reader has) asking the window's boxes in turn until told to stop.
class Questioner {
 public:
  explicit Questioner(const std::vector<HWND>& boxes)
      : thread_([this, boxes] {
          CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
          for (std::size_t i = 0; !stop_; ++i) {
            if (boxes.empty()) break;
            ++(Ask(boxes[i % boxes.size()]) ? answered_ : failed_);
          }
          CoUninitialize();
        }) {}
  ~Questioner() { Stop(); }
  int answered() const { return answered_; }
  // The questions answered.
  int Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return answered_;
  }
  int failed() const { return failed_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0}, failed_{0};
  std::thread thread_;
};

// The boxes a window names for screen readers (those a caption of its table stands for): the
// ones that answer WM_GETOBJECT themselves.
std::vector<HWND> NamedBoxes(HWND window, const platform::FormLayout& layout) {
  std::vector<HWND> boxes;
  for (const platform::ControlSpec& caption : layout.controls) {
    if (caption.captions == nullptr) continue;
    for (const platform::ControlSpec& box : layout.controls) {
      if (box.name != nullptr && std::string(box.name) == caption.captions) {
        boxes.push_back(GetDlgItem(window, box.id));
      }
    }
  }
  return boxes;
}

std::vector<HWND> EditBoxes(HWND window) {
  std::vector<HWND> boxes;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (lstrcmpiW(name, L"Edit") == 0) boxes.push_back(child);
  }
  return boxes;
}

struct Programs {
  WatchedProgram *vantic, *ostrel, *floor;
};

struct Growth {
  double vantic = NAN, ostrel = NAN, floor = NAN;  // bytes per question or per push
};

double PerEvent(double before_kib, double after_kib, int events) {
  if (events <= 0 || before_kib < 0 || after_kib < 0) return NAN;
  return (after_kib - before_kib) * 1024 / events;
}

// The question phase: every named box of both windows and the floor's edit box asked at once,
// for `duration`.
Growth AskFor(const Programs& p, Clock::duration warm, Clock::duration duration,
              const std::string& phase) {
  Questioner vantic(NamedBoxes(p.vantic->window(), vantic::VanticLayout())),
      ostrel(NamedBoxes(p.ostrel->window(), ostrel::OstrelLayout())),
      floor(EditBoxes(p.floor->window()));
  // Both samples are taken while the questions go on, after a warm-up by the same questioners:
  // the threads that serve a reader (Wine's own, about a megabyte each, which end a while after
  // their reader) are there at both, and only what the questions left counts.
  PumpFor(warm);
  const MemorySample v0 = p.vantic->Memory(), o0 = p.ostrel->Memory(), f0 = p.floor->Memory();
  const int av = vantic.answered(), ao = ostrel.answered(), af = floor.answered();
  PumpFor(duration);
  const MemorySample v1 = p.vantic->Memory(), o1 = p.ostrel->Memory(), f1 = p.floor->Memory();
  const int nv = vantic.answered() - av, no = ostrel.answered() - ao, nf = floor.answered() - af;
  vantic.Stop();
  ostrel.Stop();
  floor.Stop();
  Growth g{PerEvent(v0.private_kib, v1.private_kib, nv),
           PerEvent(o0.private_kib, o1.private_kib, no),
           PerEvent(f0.private_kib, f1.private_kib, nf)};
  const std::string how = " over " + Fixed(std::chrono::duration<double>(duration).count(), 0) +
                          " s, its named boxes asked in turn by one thread";
  auto asked = [&](int n, const Questioner& q) {
    return std::to_string(n) + " questions (" + std::to_string(q.failed()) + " unanswered)" + how;
  };
  Row("Vantic private memory, " + phase,
      Fixed(v0.private_kib, 0) + " -> " + Fixed(v1.private_kib, 0) + " KiB", asked(nv, vantic));
  Row("Ostrel private memory, " + phase,
      Fixed(o0.private_kib, 0) + " -> " + Fixed(o1.private_kib, 0) + " KiB", asked(no, ostrel));
  Row("floor private memory, " + phase,
      Fixed(f0.private_kib, 0) + " -> " + Fixed(f1.private_kib, 0) + " KiB", asked(nf, floor));
  return g;
}

// The push phase: a new reading every 300 ms, no questions.
Growth PushFor(Station& station, const Programs& p, Clock::duration warm, Clock::duration duration,
               const std::string& phase, int* vantic_pushes, int* floor_pushes) {
  auto is_floor_push = [](const std::string& line) {
    auto khz = drive::PushedKhz(line);
    return khz && std::stod(*khz) >= 2800000;
  };
  // As with the questions, both samples are taken while the readings come.
  const auto start = Clock::now();
  int readings = 0, counted_from = 0;
  auto next_reading = [&] {
    PumpFor(start + (readings + 1) * 300ms - Clock::now());
    station.dir().RewriteFrequencyInPlace(std::to_string(2820000 + 100 * (readings % 1000)) +
                                          "\r\n");
    ++readings;
  };
  while (Clock::now() < start + warm) next_reading();
  station.journal().NewLines();
  const MemorySample v0 = p.vantic->Memory(), o0 = p.ostrel->Memory(), f0 = p.floor->Memory();
  counted_from = readings;
  while (Clock::now() < start + warm + duration) next_reading();
  const MemorySample v1 = p.vantic->Memory(), o1 = p.ostrel->Memory(), f1 = p.floor->Memory();
  readings -= counted_from;
  int nv = 0, nf = 0;
  for (const std::string& line : station.journal().NewLines()) {
    if (drive::IsPush(line)) ++(is_floor_push(line) ? nf : nv);
  }
  *vantic_pushes = nv;
  *floor_pushes = nf;
  Row("Vantic private memory, " + phase,
      Fixed(v0.private_kib, 0) + " -> " + Fixed(v1.private_kib, 0) + " KiB",
      std::to_string(nv) + " pushes of " + std::to_string(readings) +
          " readings, one every 300 ms");
  Row("Ostrel private memory, " + phase,
      Fixed(o0.private_kib, 0) + " -> " + Fixed(o1.private_kib, 0) + " KiB",
      std::to_string(readings) + " readings shown");
  Row("floor private memory, " + phase,
      Fixed(f0.private_kib, 0) + " -> " + Fixed(f1.private_kib, 0) + " KiB",
      std::to_string(nf) + " bindings (poll_floor --bind)");
  return {PerEvent(v0.private_kib, v1.private_kib, nv),
          PerEvent(o0.private_kib, o1.private_kib, readings),
          PerEvent(f0.private_kib, f1.private_kib, nf)};
}

}  // namespace

void MeasureSoak(const BenchOptions& options) {
  const auto warm = options.quick ? 10s : 20s;
  const auto phase = options.quick ? 30s : 60s;
  Note("soak: questions, then pushes, each %lld s to warm up and %lld s measured",
       static_cast<long long>(warm.count()), static_cast<long long>(phase.count()));
  Station station(options.exes);
  station.dir().WriteFrequency("2810000\r\n");
  WatchedProgram& vantic = station.StartVantic();
  WatchedProgram& ostrel = station.StartOstrel();
  station.WaitForPush(vantic, "2304100");
  WatchedProgram& floor = station.StartFloor(L"poll_floor_soak.exe",
                                             L"--bind --focused-edit --answer-accessible", "floor");
  const Programs programs{&vantic, &ostrel, &floor};
  // What is made once (the accessibility library, the apartment's server side, the first
  // bindings' caches) is made in each phase's warm-up, before its first sample.
  const Growth asked = AskFor(programs, warm, phase, "question phase");
  int vantic_pushes = 0, floor_pushes = 0;
  const Growth pushed =
      PushFor(station, programs, warm, phase, "push phase", &vantic_pushes, &floor_pushes);

  // /proc counts whole 4 KiB pages: one page over the phase's events is the figures' grain.
  const std::string floor_how =
      "poll_floor --bind --focused-edit --answer-accessible beside both programs: its edit box "
      "answers WM_GETOBJECT with the standard object (CreateStdAccessibleObject, "
      "LresultFromObject), asked as often; max(floor, 1 B)";
  FloorRow("private memory growth per screen-reader question, Vantic", asked.vantic,
           std::max(asked.floor, 1.0), "B", 0, 1.0, floor_how);
  FloorRow("private memory growth per screen-reader question, Ostrel", asked.ostrel,
           std::max(asked.floor, 1.0), "B", 0, 1.0, floor_how);
  FloorRow("private memory growth per push, Vantic", pushed.vantic, std::max(pushed.floor, 1.0),
           "B", 0, 1.0,
           "poll_floor --bind beside Vantic, binding and pushing on the same readings; "
           "max(floor, 1 B); one 4 KiB page is " +
               Fixed(4096.0 / std::max(std::min(vantic_pushes, floor_pushes), 1), 0) +
               " B a push here",
           4096.0 / std::max(std::min(vantic_pushes, floor_pushes), 1));
  Row("Ostrel private memory growth per reading", Fixed(pushed.ostrel, 0) + " B",
      "the push phase's readings, each shown and read back from the logger");
  // A contest weekend's pace: a reading every 300 ms, and each window's boxes asked once every
  // 10 s by a screen reader.
  auto per_hour = [](double per_question, std::size_t boxes, double per_push) {
    return (per_question * 360.0 * static_cast<double>(boxes) + per_push * 12000.0) / 1024;
  };
  const std::size_t vantic_boxes = NamedBoxes(vantic.window(), vantic::VanticLayout()).size();
  const std::size_t ostrel_boxes = NamedBoxes(ostrel.window(), ostrel::OstrelLayout()).size();
  Row("Vantic private memory growth per hour at a contest's pace",
      Fixed(per_hour(asked.vantic, vantic_boxes, pushed.vantic), 0) + " KiB",
      "from the figures above: each of its " + std::to_string(vantic_boxes) +
          " named boxes asked every 10 s, a push every 300 ms");
  Row("Ostrel private memory growth per hour at a contest's pace",
      Fixed(per_hour(asked.ostrel, ostrel_boxes, pushed.ostrel), 0) + " KiB",
      "each of its " + std::to_string(ostrel_boxes) +
          " named boxes asked every 10 s, a reading every 300 ms");
  Row("floor private memory growth per hour at the same pace",
      Fixed(per_hour(asked.floor, 1, pushed.floor), 0) + " KiB",
      "its one edit box asked every 10 s, a binding every 300 ms");
}

}  // namespace bench
