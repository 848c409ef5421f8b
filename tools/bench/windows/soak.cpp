// SPDX-License-Identifier: MIT
// The soak part (measurements.h): a contest weekend's wear, accelerated. Both programs and a floor
// are asked screen-reader questions as fast as they answer, with the file unchanged; then the
// file changes every 300 ms with no questions. Each phase's private memory growth (a robust slope
// over samples every 300 ms) is divided by its questions or pushes and set against the floor's.
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/bench/windows/measurements.h"
#include "tools/bench/windows/report.h"
#include "tools/bench/windows/spread.h"
#include "tools/drive/environment.h"
#include "tools/drive/journal_lines.h"
#include "tools/drive/screen_reader.h"

namespace bench {
namespace {

using namespace std::chrono_literals;

// A screen reader of its own for each window: one thread (and one connection to the program, as
// a screen reader has) asking the window's boxes in turn until told to stop.
class Questioner {
 public:
  explicit Questioner(const std::vector<HWND>& boxes)
      : thread_([this, boxes] {
          CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
          for (std::size_t i = 0; !stop_; ++i) {
            if (boxes.empty()) break;
            // One question as a screen reader puts it: the box's object, then its name, value,
            // role and state.
            const HRESULT found = drive::ReadAccessible(boxes[i % boxes.size()]).found;
            ++(SUCCEEDED(found) ? answered_ : failed_);
          }
          CoUninitialize();
        }) {}
  ~Questioner() { Stop(); }
  int answered() const { return answered_; }
  // Ends the questions once the one under way is answered.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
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
    const platform::ControlSpec* box = platform::FindControl(layout, caption.captions);
    if (box != nullptr) boxes.push_back(GetDlgItem(window, box->id));
  }
  return boxes;
}

std::vector<HWND> EditBoxes(HWND window) {
  std::vector<HWND> boxes;
  for (HWND child : drive::ControlsInZOrder(window)) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (lstrcmpiW(name, L"Edit") == 0) boxes.push_back(child);
  }
  return boxes;
}

// Both programs polling the station's file, Vantic's first push made, and beside them the floor
// that binds on each change and answers a screen reader.
struct Programs {
  WatchedProgram *vantic, *ostrel, *floor;
};

Programs StartBothBesideFloor(Station& station) {
  station.dir().WriteFrequency("2810000\r\n");
  WatchedProgram& vantic = station.StartVantic();
  WatchedProgram& ostrel = station.StartOstrel();
  station.WaitForPush(vantic, "2304100");
  // The floor pushes the number as read, above any of Vantic's pushes, so that the journal
  // tells the two apart.
  WatchedProgram& floor = station.StartFloor(L"poll_floor_soak.exe",
                                             L"--bind --focused-edit --answer-accessible", "floor");
  return {&vantic, &ostrel, &floor};
}

// One program's private memory through a phase, a sample every 300 ms.
struct Trace {
  std::vector<double> seconds, kib;
  std::vector<long> threads;
  void Add(double at, const MemorySample& m) {
    if (m.private_kib < 0 || m.threads < 0) return;
    seconds.push_back(at);
    kib.push_back(m.private_kib);
    threads.push_back(m.threads);
  }
};

struct Traces {
  Trace vantic, ostrel, floor;
  Clock::time_point start = Clock::now();
  void Sample(const Programs& p) {
    const double at = std::chrono::duration<double>(Clock::now() - start).count();
    vantic.Add(at, p.vantic->Memory());
    ostrel.Add(at, p.ostrel->Memory());
    floor.Add(at, p.floor->Memory());
  }
};

// Growth in KiB a second, read through Wine's steps. Each Wine thread (the RPC threads that
// serve a reader come and go by the second) holds about 1 MB of stack pages, and the last one to
// end keeps its stack until the next ends, so private memory jumps by a megabyte whenever the
// count changes. The slope is the median of the slopes between every two samples at least half
// the phase apart that saw the same number of threads: the stacks cancel in each pair, and the
// median outvotes the few pairs that a half-made stack still spoils.
struct Slope {
  double kib_per_s = NAN;
  std::size_t pairs = 0;
  long fewest = 0, most = 0;  // threads seen
};

Slope RobustSlope(const Trace& t) {
  Slope slope;
  if (t.seconds.size() < 2) return slope;
  const double gap = (t.seconds.back() - t.seconds.front()) / 2;
  std::vector<double> slopes;
  for (std::size_t i = 0; i < t.seconds.size(); ++i) {
    for (std::size_t j = i + 1; j < t.seconds.size(); ++j) {
      if (t.threads[i] != t.threads[j] || t.seconds[j] - t.seconds[i] < gap) continue;
      slopes.push_back((t.kib[j] - t.kib[i]) / (t.seconds[j] - t.seconds[i]));
    }
  }
  slope.pairs = slopes.size();
  slope.fewest = *std::min_element(t.threads.begin(), t.threads.end());
  slope.most = *std::max_element(t.threads.begin(), t.threads.end());
  if (!slopes.empty()) slope.kib_per_s = Percentile(slopes, 0.5);
  return slope;
}

// How far the slope can be trusted, in KiB a second: half the difference between the slopes of
// the phase's two halves, each read the same way. Wine's heap grows in uneven steps, so that two
// programs leaving the same memory behind read apart by this much.
double SlopeNoise(const Trace& t) {
  if (t.seconds.size() < 8) return NAN;
  const double middle = (t.seconds.front() + t.seconds.back()) / 2;
  Trace halves[2];
  for (std::size_t i = 0; i < t.seconds.size(); ++i) {
    Trace& half = halves[t.seconds[i] < middle ? 0 : 1];
    half.seconds.push_back(t.seconds[i]);
    half.kib.push_back(t.kib[i]);
    half.threads.push_back(t.threads[i]);
  }
  return std::fabs(RobustSlope(halves[0]).kib_per_s - RobustSlope(halves[1]).kib_per_s) / 2;
}

struct Growth {
  double vantic = NAN, ostrel = NAN, floor = NAN;  // bytes per question or per push
  // The noise of each figure against the floor's, in bytes per event: both traces' own.
  double vantic_noise = NAN, ostrel_noise = NAN;
  int fewest = 0;  // questions or pushes, of the three
};

// Bytes per event, from the slope over a phase of `seconds` with `events` spread through it.
double PerEvent(double kib_per_s, double seconds, int events) {
  if (events <= 0) return NAN;
  return kib_per_s * 1024 * seconds / events;
}

// The noise of a program's figure against the floor's, in bytes per event.
double NoiseAgainstFloor(const Trace& program, int events, const Trace& floor, int floor_events,
                         double seconds) {
  return std::hypot(PerEvent(SlopeNoise(program), seconds, events),
                    PerEvent(SlopeNoise(floor), seconds, floor_events));
}

std::string Described(const Trace& t, const Slope& slope) {
  if (t.kib.empty()) return "not sampled";
  return Fixed(t.kib.front(), 0) + " -> " + Fixed(t.kib.back(), 0) + " KiB, " +
         std::to_string(slope.fewest) + "-" + std::to_string(slope.most) + " threads; " +
         Fixed(slope.kib_per_s * 60, 0) + " KiB a minute";
}

std::string HowSampled(const Trace& t, const Slope& slope) {
  return std::to_string(t.kib.size()) +
         " samples of /proc/<pid>/smaps_rollup, one every 300 ms; "
         "median slope of " +
         std::to_string(slope.pairs) +
         " pairs at least half the phase apart and with as many threads";
}

// The question phase: every named box of both windows and the floor's edit box asked at once,
// for `duration`.
Growth AskFor(const Programs& p, Clock::duration warm, Clock::duration duration,
              const std::string& phase) {
  Questioner vantic(NamedBoxes(p.vantic->window(), vantic::VanticLayout())),
      ostrel(NamedBoxes(p.ostrel->window(), ostrel::OstrelLayout())),
      floor(EditBoxes(p.floor->window()));
  // The samples are taken while the questions go on, after a warm-up by the same questioners:
  // what is made once (the accessibility library, the apartment's server side) is there at all.
  PumpFor(warm);
  Traces traces;
  const int av = vantic.answered(), ao = ostrel.answered(), af = floor.answered();
  const Clock::time_point end = traces.start + duration;
  traces.Sample(p);
  while (Clock::now() < end) {
    PumpFor(std::min<Clock::duration>(300ms, end - Clock::now()));
    traces.Sample(p);
  }
  const int nv = vantic.answered() - av, no = ostrel.answered() - ao, nf = floor.answered() - af;
  vantic.Stop();
  ostrel.Stop();
  floor.Stop();
  const double seconds = std::chrono::duration<double>(duration).count();
  const Slope sv = RobustSlope(traces.vantic), so = RobustSlope(traces.ostrel),
              sf = RobustSlope(traces.floor);
  const std::string how =
      " over " + Fixed(seconds, 0) + " s, its boxes asked in turn by one thread; ";
  auto asked = [&](int n, const Questioner& q, const Trace& t, const Slope& s) {
    return std::to_string(n) + " questions (" + std::to_string(q.failed()) + " unanswered)" + how +
           HowSampled(t, s);
  };
  Row("Vantic private memory, " + phase, Described(traces.vantic, sv),
      asked(nv, vantic, traces.vantic, sv));
  Row("Ostrel private memory, " + phase, Described(traces.ostrel, so),
      asked(no, ostrel, traces.ostrel, so));
  Row("floor private memory, " + phase, Described(traces.floor, sf),
      asked(nf, floor, traces.floor, sf));
  return {PerEvent(sv.kib_per_s, seconds, nv),
          PerEvent(so.kib_per_s, seconds, no),
          PerEvent(sf.kib_per_s, seconds, nf),
          NoiseAgainstFloor(traces.vantic, nv, traces.floor, nf, seconds),
          NoiseAgainstFloor(traces.ostrel, no, traces.floor, nf, seconds),
          std::min({nv, no, nf})};
}

// The push phase: a new reading every 300 ms, no questions.
Growth PushFor(Station& station, const Programs& p, Clock::duration warm, Clock::duration duration,
               const std::string& phase, int* vantic_pushes, int* floor_pushes, int* readings) {
  // As with the questions, the samples are taken while the readings come, one after each.
  const auto start = Clock::now();
  int written = 0;
  auto next_reading = [&] {
    PumpFor(start + (written + 1) * 300ms - Clock::now());
    station.dir().RewriteFrequencyInPlace(std::to_string(2820000 + 100 * (written % 1000)) +
                                          "\r\n");
    ++written;
  };
  while (Clock::now() < start + warm) next_reading();
  station.journal().NewLines();
  Traces traces;
  const int counted_from = written;
  traces.Sample(p);
  while (Clock::now() < start + warm + duration) {
    next_reading();
    traces.Sample(p);
  }
  *readings = written - counted_from;
  int nv = 0, nf = 0;
  for (const std::string& line : station.journal().NewLines()) {
    if (drive::IsPush(line)) ++(IsFloorPush(line) ? nf : nv);
  }
  *vantic_pushes = nv;
  *floor_pushes = nf;
  const double seconds = std::chrono::duration<double>(duration).count();
  const Slope sv = RobustSlope(traces.vantic), so = RobustSlope(traces.ostrel),
              sf = RobustSlope(traces.floor);
  Row("Vantic private memory, " + phase, Described(traces.vantic, sv),
      std::to_string(nv) + " pushes of " + std::to_string(*readings) +
          " readings, one every 300 ms; " + HowSampled(traces.vantic, sv));
  Row("Ostrel private memory, " + phase, Described(traces.ostrel, so),
      std::to_string(*readings) + " readings shown; " + HowSampled(traces.ostrel, so));
  Row("floor private memory, " + phase, Described(traces.floor, sf),
      std::to_string(nf) + " bindings (poll_floor --bind); " + HowSampled(traces.floor, sf));
  return {PerEvent(sv.kib_per_s, seconds, nv),
          PerEvent(so.kib_per_s, seconds, *readings),
          PerEvent(sf.kib_per_s, seconds, nf),
          NoiseAgainstFloor(traces.vantic, nv, traces.floor, nf, seconds),
          NoiseAgainstFloor(traces.ostrel, *readings, traces.floor, nf, seconds),
          std::min(nv, nf)};
}

// STATION_SOAK_SECONDS sets both phases' measured length, for a long soak by hand.
std::optional<std::chrono::seconds> PhaseFromEnvironment() {
  const long seconds = drive::EnvironmentNumber(L"STATION_SOAK_SECONDS");
  if (seconds == 0) return std::nullopt;
  return std::chrono::seconds(seconds);
}

}  // namespace

void MeasureSoak(const BenchOptions& options) {
  const auto warm = options.quick ? 10s : 20s;
  // A push grows memory by a page in about forty (Wine's), a question by half a page: the push
  // phase is the longer, that the page grain and the heap's uneven growth weigh less.
  const std::optional<std::chrono::seconds> set = PhaseFromEnvironment();
  const std::chrono::seconds asking = set.value_or(options.quick ? 30s : 60s);
  const std::chrono::seconds pushing = set.value_or(options.quick ? 60s : 120s);
  Note("soak: questions, then pushes, each %lld s to warm up, measured for %lld and %lld s",
       static_cast<long long>(warm.count()), static_cast<long long>(asking.count()),
       static_cast<long long>(pushing.count()));
  Station station(options.exes);
  const Programs programs = StartBothBesideFloor(station);
  // What is made once (the accessibility library, the apartment's server side, the first
  // bindings' caches) is made in each phase's warm-up, before its first sample.
  const Growth asked = AskFor(programs, warm, asking, "question phase");
  int vantic_pushes = 0, floor_pushes = 0, readings = 0;
  const Growth pushed = PushFor(station, programs, warm, pushing, "push phase", &vantic_pushes,
                                &floor_pushes, &readings);

  const std::string floor_how =
      "poll_floor --bind --focused-edit --answer-accessible beside both programs: its edit box "
      "answers WM_GETOBJECT with the standard object (CreateStdAccessibleObject, "
      "LresultFromObject) and its sleep answers the reader's calls, asked as fast; max(floor, 1 "
      "B)";
  // /proc counts whole 4 KiB pages: one page over the phase's events is a figure's grain.
  const double question_page = 4096.0 / std::max(asked.fewest, 1);
  const std::string noise_how =
      "; unsettled while the figure is within the noise of the two slopes (half the difference "
      "of each phase's halves, both traces')";
  FloorRow("private memory growth per screen-reader question, Vantic", asked.vantic,
           std::max(asked.floor, 1.0), "B", 0, 1.0, floor_how + noise_how, question_page,
           asked.vantic_noise);
  FloorRow("private memory growth per screen-reader question, Ostrel", asked.ostrel,
           std::max(asked.floor, 1.0), "B", 0, 1.0, floor_how + noise_how, question_page,
           asked.ostrel_noise);
  // Per thousand pushes in pages, which is what /proc counts: one page over the phase is the grain.
  const auto pages = [](double bytes_per_push) { return bytes_per_push * 1000 / 4096; };
  const double grain = 1000.0 / std::max(std::min(vantic_pushes, floor_pushes), 1);
  FloorRow("private pages per thousand pushes, Vantic", pages(pushed.vantic),
           pages(std::max(pushed.floor, 1.0)), "pages", 1, 1.0,
           "poll_floor --bind beside Vantic, binding and pushing on the same readings; "
           "max(floor, 1 B a push); one page over the phase is " +
               Fixed(grain, 1) + " pages a thousand pushes here" + noise_how,
           grain, pages(pushed.vantic_noise));
  Row("Ostrel private memory growth per reading", Fixed(pushed.ostrel, 0) + " B",
      "the push phase's readings, each shown and read back from the logger");
}

}  // namespace bench
