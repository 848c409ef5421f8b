// SPDX-License-Identifier: MIT
// The latency part (measurements.h): Vantic, then the floor, each pushing the same readings.
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/bench/windows/folder_watch.h"
#include "tools/bench/windows/measurements.h"
#include "tools/bench/windows/report.h"
#include "tools/bench/windows/spread.h"
#include "tools/drive/journal_lines.h"

namespace bench {
namespace {

using namespace std::chrono_literals;
using drive::IsPush;

constexpr unsigned kSeed = 20240611;

// Follows Vantic's Set Rig sequences in the journal as the lines arrive: GetEntry starts one,
// the getband after the push ends it.
class SetRigWatch {
 public:
  void Take(const std::vector<std::string>& lines, Clock::time_point seen) {
    for (const std::string& line : lines) {
      if (line.rfind("GetEntry(", 0) == 0) {
        busy_ = true;
        pushed_ = false;
        started_ = seen;
      } else if (IsPush(line)) {
        pushed_ = true;
        up_to_push.push_back(Ms(seen - started_));
      } else if (pushed_ && line.rfind("getband(", 0) == 0) {
        busy_ = false;
        pushed_ = false;
        whole.push_back(Ms(seen - started_));
      }
    }
  }
  bool busy() const { return busy_; }

  std::vector<double> up_to_push, whole;  // ms from the GetEntry line

 private:
  bool busy_ = false, pushed_ = false;
  Clock::time_point started_;
};

struct ReadingsRun {
  std::vector<double> latency, while_idle, while_busy;  // ms, rewrite to the push line
  SetRigWatch watch;
  int missed = 0, other_pushes = 0;
  double journal_poll_ms = 0;  // how often the journal was looked at, on average
};

// The reading of number i as written to ft1000file.
std::string ReadingText(int i) { return std::to_string(2820000 + 100 * i) + "\r\n"; }

// Writes `readings` readings at random moments, each once the one before has been pushed, and
// times each from just before the rewrite to its push line in the journal file.
ReadingsRun WriteReadings(Station& station, int readings,
                          const std::function<std::string(int)>& pushed_khz) {
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> gap_ms(0, 600);
  ReadingsRun run;
  long polls = 0;
  double polling_ms = 0;
  auto last_poll = Clock::now();
  auto poll_journal = [&] {
    auto lines = station.journal().NewLines();
    run.watch.Take(lines, Clock::now());
    Sleep(2);
    auto now = Clock::now();
    polling_ms += Ms(now - last_poll);
    last_poll = now;
    ++polls;
    return lines;
  };
  for (int i = 1; i <= readings; ++i) {
    // The gap is spent following the journal, so that it is known whether the program is still
    // busy with the reading before when this one is written.
    auto write_at = Clock::now() + std::chrono::milliseconds(gap_ms(random));
    while (Clock::now() < write_at) poll_journal();
    const std::string khz = pushed_khz(i);
    const bool busy = run.watch.busy();
    auto start = Clock::now();
    station.dir().RewriteFrequencyInPlace(ReadingText(i));  // as the radio program's writer does
    bool found = false;
    while (!found && Clock::now() < start + 10s) {
      for (const std::string& line : poll_journal()) {
        if (drive::PushedKhz(line) == khz) {
          found = true;
          double ms = Ms(Clock::now() - start);
          run.latency.push_back(ms);
          (busy ? run.while_busy : run.while_idle).push_back(ms);
        } else if (IsPush(line)) {
          ++run.other_pushes;  // a reading caught half written, pushed on its own
        }
      }
    }
    if (!found) ++run.missed;
  }
  run.journal_poll_ms = polling_ms / static_cast<double>(polls);
  return run;
}

void PrintVanticLatency(const ReadingsRun& run) {
  const auto& latency = run.latency;
  const std::string how =
      std::to_string(latency.size()) + " readings rewritten in place at random moments (gaps " +
      "0-600 ms, seed " + std::to_string(kSeed) + "), from just before the rewrite to the push " +
      "line in the stand-in's journal file, read every " + Fixed(run.journal_poll_ms, 1) +
      " ms on average; cadence bound 250 ms (one sleep), plus the read and the push";
  Row("push latency, median", Fixed(Percentile(latency, 0.5), 0) + " ms", how);
  Row("push latency, 90th percentile", Fixed(Percentile(latency, 0.9), 0) + " ms", "as above");
  Row("push latency, 99th percentile", Fixed(Percentile(latency, 0.99), 0) + " ms", "as above");
  Row("push latency, maximum", Fixed(Percentile(latency, 1.0), 0) + " ms",
      "as above; " + std::to_string(run.missed) + " readings not pushed within 10 s, " +
          std::to_string(run.other_pushes) + " extra pushes of a half-written file");
  Row("push latency, reading written while Vantic idled", Spread(run.while_idle),
      std::to_string(run.while_idle.size()) + " of the readings: Vantic's Set Rig for the " +
          "reading before had ended (its last getband journalled)");
  Row("push latency, reading written during Set Rig", Spread(run.while_busy),
      std::to_string(run.while_busy.size()) + " of the readings: Set Rig for the reading " +
          "before still running, so its rest comes first");
  Row("Set Rig up to the push", Spread(run.watch.up_to_push),
      "from the GetEntry journal line (GetEntry done) to the SetLogFrequencyEx line");
  Row("Set Rig whole", Spread(run.watch.whole),
      "from the GetEntry journal line to the getband line after the push");
}

const std::string kSplitHow =
    "inotify on the station folder (tools/bench/file_watch, one CLOCK_MONOTONIC for the "
    "writer's close, the program's reads and the journal's lines)";

void PrintSplit(const std::string& who, const LatencySplit& split) {
  Row(who + " wait from the rewrite to the next read", Spread(split.wait),
      std::to_string(split.wait.size()) + " readings; from the writer's close of ft1000file to " +
          "the next read of it; " + kSplitHow);
  Row(who + " handling from the read to the push", Spread(split.handling),
      std::to_string(split.handling.size()) + " readings; from that read to the push line " +
          "appearing in the journal file; " + kSplitHow);
  Row(who + " poll period", Spread(split.cycle),
      std::to_string(split.cycle.size()) + " intervals between successive reads of ft1000file");
  Row(who + " poll period without a push", Spread(split.quiet_cycle),
      std::to_string(split.quiet_cycle.size()) + " of those intervals, the ones with no push");
}

std::vector<FolderEvent> After(const std::vector<FolderEvent>& all, std::size_t from) {
  return std::vector<FolderEvent>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
}

}  // namespace

void MeasureLatency(const BenchOptions& options) {
  const int readings = options.quick ? 50 : 150;
  Note("latency: %d readings by Vantic, then as many by the floor", readings);
  Station station(options.exes);
  FolderWatch folder(station.dir().path());
  WatchedProgram& vantic = station.StartVantic();
  station.dir().WriteFrequency(ReadingText(0));
  station.WaitForPush(vantic, "2304200");
  PumpFor(500ms);  // Set Rig of the first reading is over
  station.journal().NewLines();
  std::size_t from = folder.Events().size();
  const ReadingsRun run =
      WriteReadings(station, readings, [](int i) { return std::to_string(2304200 + i); });
  if (run.latency.empty()) throw std::runtime_error("no push was seen");
  const std::vector<FolderEvent> vantic_events = After(folder.Events(), from);
  PrintVanticLatency(run);
  const LatencySplit vantic_split = SplitLatency(vantic_events);
  PrintSplit("Vantic", vantic_split);

  // The floor makes the same binding and calls against the same stand-in; it pushes the number
  // as read, which its first cycle does for the last reading.
  station.End(vantic);
  auto floor_khz = [](int i) { return std::to_string(2820000 + 100 * i); };
  station.StartFloor(L"poll_floor_bind.exe", L"--bind", "floor");
  if (!station.WaitForPushLine(floor_khz(readings))) {
    throw std::runtime_error("the floor did not push");
  }
  PumpFor(500ms);
  station.journal().NewLines();
  from = folder.Events().size();
  const ReadingsRun floor_run = WriteReadings(station, readings, floor_khz);
  const LatencySplit floor_split = SplitLatency(After(folder.Events(), from));
  Row("floor push latency", Spread(floor_run.latency),
      std::to_string(floor_run.latency.size()) + " readings as above, pushed by poll_floor " +
          "--bind (" + std::to_string(floor_run.missed) + " not pushed within 10 s)");
  PrintSplit("floor", floor_split);

  const double period = Percentile(vantic_split.cycle, 0.5);
  FloorRow("push wait for the next read, median", Percentile(vantic_split.wait, 0.5), period / 2,
           "ms", 0, 1.05,
           "half of Vantic's median poll period (" + Fixed(period, 0) +
               " ms), the mean wait for a reading written at a random moment");
  FloorRow("push handling from the read, median", Percentile(vantic_split.handling, 0.5),
           Percentile(floor_split.handling, 0.5), "ms", 1, 1.05,
           "poll_floor --bind: GetActiveObject, GetEntry, getlogfrequency, getband, "
           "SetLogFrequencyEx, getlogfrequency, getband, Release, same stand-in, same readings");
  FloorRow("push handling from the read, 99th", Percentile(vantic_split.handling, 0.99),
           Percentile(floor_split.handling, 0.99), "ms", 1, 1.05, "as above");
}

}  // namespace bench
