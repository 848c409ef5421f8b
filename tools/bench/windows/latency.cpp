// SPDX-License-Identifier: MIT
// The latency part (measurements.h): Vantic and the floor, each in a folder of its own, pushing
// readings by turns against the same stand-in.
#include <algorithm>
#include <cmath>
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
#include "tools/drive/text_convert.h"

namespace bench {
namespace {

using namespace std::chrono_literals;
using drive::IsPush;

constexpr unsigned kSeed = 20240611;

// The floor does Vantic's job at its least: it shows each new reading in an edit box that has
// the focus, as Vantic's In box shows it before the logger is called, and then binds and pushes.
constexpr char kFloorArguments[] = "--bind --focused-edit --show-reading";
const std::string kFloorName = std::string("poll_floor ") + kFloorArguments;

// Follows a program's Set Rig sequences in the journal as the lines arrive (the floor's binding
// has the same shape): GetEntry starts one, the getband after the push ends it.
class SetRigWatch {
 public:
  void Take(const std::vector<std::string>& lines, Clock::time_point seen) {
    for (const std::string& line : lines) {
      ++calls_;
      if (line.rfind("GetEntry(", 0) == 0) {
        busy_ = true;
        pushed_ = false;
        started_ = seen;
        calls_ = 1;
      } else if (IsPush(line)) {
        pushed_ = true;
        up_to_push.push_back(Ms(seen - started_));
      } else if (pushed_ && line.rfind("getband(", 0) == 0) {
        busy_ = false;
        pushed_ = false;
        whole.push_back(Ms(seen - started_));
        calls.push_back(calls_);
      }
    }
  }
  bool busy() const { return busy_; }

  std::vector<double> up_to_push, whole;  // ms from the GetEntry line
  std::vector<double> calls;              // the journal's lines, GetEntry to getband

 private:
  bool busy_ = false, pushed_ = false;
  int calls_ = 0;
  Clock::time_point started_;
};

struct ReadingsRun {
  std::vector<double> latency, while_idle, while_busy;  // ms, rewrite to the push line
  SetRigWatch watch;
  int missed = 0, other_pushes = 0;
};

// One of the two programs compared: its own folder, whose ft1000file only it reads, watched
// from the Linux side; the reading of number i it pushes as first_khz + i * step_khz.
struct Contender {
  const drive::ScratchDir& folder;
  const FolderWatch& reads;
  long first_khz, step_khz;
  int last_reading;
  ReadingsRun run;
  std::size_t events_from = 0;  // the folder's events before the first timed reading
  // Each program's own draw of the gaps, from the same seed: both are written to after the
  // same gaps.
  std::mt19937 gaps{kSeed};

  std::string PushedKhz(int i) const { return std::to_string(first_khz + step_khz * i); }
  // The number of the reading whose push this is, or -1 for the other program's.
  int ReadingOf(const std::string& khz) const {
    const long n = std::stol(khz) - first_khz;
    if (n < 0 || n % step_khz != 0 || n / step_khz > last_reading) return -1;
    return static_cast<int>(n / step_khz);
  }
};

// The reading of number i as written to ft1000file.
std::string ReadingText(int i) { return std::to_string(2820000 + 100 * i) + "\r\n"; }

constexpr int kBlock = 10;  // readings in a row for one program

// Which of the two programs reading i (from 1) is for: blocks by turns, first, second, second,
// first, first, ...
int TurnOf(int i) { return ((i - 1) / kBlock + 1) / 2 % 2; }

// Writes `readings` readings for each program at random moments, each once the one before has
// been pushed, and times each from just before the rewrite to its push line in the journal
// file. The programs take turns in blocks, first, second, second, first, first, ..., so that a
// drift of the machine or of Wine during the run falls on both alike; a block begins only once
// the other program's Set Rig is over, so that neither program's calls meet the other's.
// Answers how often the journal was looked at, in ms on average.
double WriteReadings(Station& station, Contender* const (&contenders)[2], int readings) {
  std::uniform_int_distribution<int> gap_ms(0, 600);
  Contender* current = contenders[0];
  long polls = 0;
  double polling_ms = 0;
  auto last_poll = Clock::now();
  auto poll_journal = [&] {
    auto lines = station.journal().NewLines();
    current->run.watch.Take(lines, Clock::now());
    Sleep(2);
    auto now = Clock::now();
    polling_ms += Ms(now - last_poll);
    last_poll = now;
    ++polls;
    return lines;
  };
  for (int i = 1; i <= 2 * readings; ++i) {
    Contender* next = contenders[TurnOf(i)];
    if (next != current) {
      const auto patience = Clock::now() + 10s;
      while (current->run.watch.busy() && Clock::now() < patience) poll_journal();
      current = next;
    }
    ReadingsRun& run = current->run;
    // The gap is spent following the journal, so that it is known whether the program is still
    // busy with the reading before when this one is written.
    auto write_at = Clock::now() + std::chrono::milliseconds(gap_ms(current->gaps));
    while (Clock::now() < write_at) poll_journal();
    const std::string khz = current->PushedKhz(i);
    const bool busy = run.watch.busy();
    auto start = Clock::now();
    current->folder.RewriteFrequencyInPlace(ReadingText(i));  // as the radio program's writer does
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
  return polling_ms / static_cast<double>(polls);
}

void PrintVanticLatency(const ReadingsRun& run, double journal_poll_ms) {
  const auto& latency = run.latency;
  const std::string how =
      std::to_string(latency.size()) + " readings rewritten in place at random moments (gaps " +
      "0-600 ms, seed " + std::to_string(kSeed) + "), by turns with the floor's in blocks of " +
      std::to_string(kBlock) + ", from just before the rewrite to the push line in the " +
      "stand-in's journal file, read every " + Fixed(journal_poll_ms, 1) +
      " ms on average; cadence bound 250 ms (one sleep), plus the read and the push";
  Row("push latency", Spread(latency),
      how + "; " + std::to_string(run.missed) + " readings not pushed within 10 s, " +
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

// The mean wait for the next read of a reading written at a moment taken at random over these
// cycles.
double RandomMomentWaitMs(const std::vector<double>& cycles) {
  double sum = 0, squares = 0;
  for (double t : cycles) {
    sum += t;
    squares += t * t;
  }
  return sum > 0 ? squares / (2 * sum) : std::nan("");
}

const std::string kSplitHow =
    "inotify on the program's folder and on the journal's (tools/bench/file_watch, one "
    "CLOCK_MONOTONIC for the writer's close, the program's reads and the journal's lines)";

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

// The moments, in the journal's clock, when the turn passed from one program to the other: the
// end of Set Rig (the getband line after the push) of each block's last reading, as the writer
// waited for it; a GetEntry line ends the wait too, should that getband never come.
std::vector<double> TurnsPassed(const std::vector<FolderEvent>& journal_lines,
                                Contender* const (&contenders)[2]) {
  std::vector<double> passed;
  bool waiting = false;
  for (const FolderEvent& e : journal_lines) {
    if (const auto khz = drive::PushedKhz(e.line)) {
      int i = -1;
      for (const Contender* contender : contenders) {
        if ((i = contender->ReadingOf(*khz)) > 0) break;
      }
      waiting = i > 0 && TurnOf(i + 1) != TurnOf(i);
    } else if (waiting && (e.line.rfind("getband(", 0) == 0 || e.line.rfind("GetEntry(", 0) == 0)) {
      passed.push_back(e.ms);
      waiting = false;
    }
  }
  return passed;
}

// The split of the program's latency, from its stretches of the run alone (its poll period
// while the other program had the turn is left out): the reads and rewrites of its ft1000file
// there, with the journal's lines of its own pushes, in the order of the one clock they share.
// Each turn's handling goes to `handling_turns` too.
LatencySplit SplitOf(const Contender& contender, int turn, const std::vector<FolderEvent>& lines,
                     const std::vector<double>& turns_passed,
                     std::vector<std::vector<double>>* handling_turns) {
  const std::vector<FolderEvent> all = contender.reads.Events();
  std::vector<FolderEvent> events(all.begin() + static_cast<std::ptrdiff_t>(contender.events_from),
                                  all.end());
  for (const FolderEvent& e : lines) {
    const auto khz = drive::PushedKhz(e.line);
    if (khz && contender.ReadingOf(*khz) > 0) events.push_back(e);
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const FolderEvent& a, const FolderEvent& b) { return a.ms < b.ms; });
  // Stretch k runs from turns_passed[k - 1] to turns_passed[k]; the first program has the even
  // ones.
  LatencySplit split;
  auto from = events.begin();
  for (std::size_t k = 0; k <= turns_passed.size(); ++k) {
    const auto to =
        k < turns_passed.size()
            ? std::find_if(from, events.end(),
                           [&](const FolderEvent& e) { return e.ms >= turns_passed[k]; })
            : events.end();
    if (static_cast<int>(k % 2) == turn) {
      const LatencySplit part = SplitLatency(std::vector<FolderEvent>(from, to));
      handling_turns->push_back(part.handling);
      for (auto [into, add] :
           {std::pair{&split.wait, &part.wait}, std::pair{&split.handling, &part.handling},
            std::pair{&split.cycle, &part.cycle},
            std::pair{&split.quiet_cycle, &part.quiet_cycle}}) {
        into->insert(into->end(), add->begin(), add->end());
      }
    }
    from = to;
  }
  return split;
}

double NinetyNinth(const std::vector<double>& ms) { return Percentile(ms, 0.99); }

// A program's split and its turns' handling, as SplitOf gives them.
struct SplitTurns {
  const LatencySplit& split;
  const std::vector<std::vector<double>>& handling_turns;
};

void PrintAgainstFloor(const Contender& vantic, const Contender& floor, SplitTurns v,
                       SplitTurns f) {
  const LatencySplit &vantic_split = v.split, &floor_split = f.split;
  const auto &vantic_turns = v.handling_turns, &floor_turns = f.handling_turns;
  // The waits measured are too few and too dependent on the draw to set against each other (a
  // quick run's ratio of medians moved from 0.74 to 1.18 between two runs), and the writes do
  // not fall at random moments of the cycle. Each program's own cycles, as the same watcher saw
  // them, give the wait a reading written at a random moment has: so a Vantic that polls slower
  // waits longer, against the floor's own.
  FloorRow("push wait for a reading at a random moment, mean",
           RandomMomentWaitMs(vantic_split.cycle), RandomMomentWaitMs(floor_split.cycle), "ms", 0,
           1.05,
           "from each program's intervals between successive reads T, seen by the same inotify "
           "watcher: sum T^2 / (2 sum T), a cycle being hit in proportion to its length and "
           "waited on for half of it; the floor's " +
               std::to_string(floor_split.cycle.size()) + " intervals (median " +
               Fixed(Percentile(floor_split.cycle, 0.5), 0) + " ms), Vantic's " +
               std::to_string(vantic_split.cycle.size()) + " (median " +
               Fixed(Percentile(vantic_split.cycle, 0.5), 0) + " ms)" + kNoiseSaid,
           0, BootstrapNoise(vantic_split.cycle, floor_split.cycle, RandomMomentWaitMs));
  FloorRow("push handling from the read, median", Percentile(vantic_split.handling, 0.5),
           Percentile(floor_split.handling, 0.5), "ms", 1, 1.05,
           kFloorName +
               ": the reading written to its focused edit box, then GetActiveObject, GetEntry, "
               "getlogfrequency, getband, SetLogFrequencyEx, getlogfrequency, getband, Release, "
               "same stand-in, readings by turns with Vantic's in blocks of " +
               std::to_string(kBlock) + ", both running throughout" +
               TurnedNoiseSaid(vantic_turns, floor_turns, Median),
           0, TurnedNoise(vantic_turns, floor_turns, Median));
  // A count: its goal is the floor's, and one call more in any Set Rig misses it.
  const auto most = [](const std::vector<double>& calls) { return Percentile(calls, 1.0); };
  FloorRow("logger calls of a Set Rig, most", most(vantic.run.watch.calls),
           most(floor.run.watch.calls), "calls", 0, 1.0,
           "the floor's binding, same stand-in: the journal's lines from GetEntry to the getband "
           "after the push, the most of any of its " +
               std::to_string(floor.run.watch.calls.size()) + " Set Rigs (Vantic's " +
               std::to_string(vantic.run.watch.calls.size()) + ", fewest " +
               Fixed(Percentile(vantic.run.watch.calls, 0), 0) + ")");
  // A quick run's 99th percentile is its slowest reading: shown, but held to no goal.
  const bool percentile_holds = vantic_split.handling.size() >= 200;
  FloorRow("push handling from the read, 99th", Percentile(vantic_split.handling, 0.99),
           Percentile(floor_split.handling, 0.99), "ms", 1, percentile_holds ? 1.05 : 0,
           percentile_holds
               ? "as above"
               : "as above; no goal: of " + std::to_string(vantic_split.handling.size()) +
                     " readings the 99th percentile is the slowest one",
           0, BootstrapNoise(vantic_split.handling, floor_split.handling, NinetyNinth));
}

}  // namespace

void MeasureLatency(const BenchOptions& options) {
  // The full run's 99th percentile is the fourth slowest of 300, so that one stray reading
  // does not decide it; a quick run's 50 set no goal on it.
  const int readings = options.quick ? 50 : 300;
  Note("latency: %d readings each by Vantic and the floor, by turns in blocks of %d", readings,
       kBlock);
  // Each program in a folder of its own, both running throughout against the one stand-in; the
  // folders outlive the station's programs.
  const drive::ScratchDir vantic_folder, floor_folder;
  Station station(options.exes);
  const FolderWatch journal_watch(station.dir().path());
  const FolderWatch vantic_reads(vantic_folder.path()), floor_reads(floor_folder.path());
  // Vantic pushes reading i as 2304200 + i kHz; the floor pushes the number as read, above any
  // of Vantic's, so that the journal tells the two apart.
  Contender vantic{vantic_folder, vantic_reads, 2304200, 1, 2 * readings, {}, 0};
  Contender floor{floor_folder, floor_reads, 2820000, 100, 2 * readings, {}, 0};
  vantic_folder.WriteFrequency(ReadingText(0));
  floor_folder.WriteFrequency(ReadingText(0));
  WatchedProgram& vantic_program = station.StartVantic(&vantic_folder);
  station.WaitForPush(vantic_program, vantic.PushedKhz(0));
  station.StartFloor(L"poll_floor_bind.exe", drive::Widen(kFloorArguments), "floor", &floor_folder);
  if (!station.WaitForPushLine(floor.PushedKhz(0))) {
    throw std::runtime_error("the floor did not push");
  }
  PumpFor(500ms);  // Set Rig of the first readings is over
  station.journal().NewLines();
  const std::size_t lines_from = journal_watch.Events().size();
  vantic.events_from = vantic_reads.Events().size();
  floor.events_from = floor_reads.Events().size();
  Contender* const contenders[2] = {&vantic, &floor};
  const double journal_poll_ms = WriteReadings(station, contenders, readings);
  if (vantic.run.latency.empty()) throw std::runtime_error("no push was seen");
  const std::vector<FolderEvent> all_lines = journal_watch.Events();
  const std::vector<FolderEvent> lines(all_lines.begin() + static_cast<std::ptrdiff_t>(lines_from),
                                       all_lines.end());
  const std::vector<double> turns_passed = TurnsPassed(lines, contenders);
  PrintVanticLatency(vantic.run, journal_poll_ms);
  std::vector<std::vector<double>> vantic_turns, floor_turns;
  const LatencySplit vantic_split = SplitOf(vantic, 0, lines, turns_passed, &vantic_turns);
  PrintSplit("Vantic", vantic_split);

  const LatencySplit floor_split = SplitOf(floor, 1, lines, turns_passed, &floor_turns);
  Row("floor push latency", Spread(floor.run.latency),
      std::to_string(floor.run.latency.size()) + " readings as above, pushed by " + kFloorName +
          " in a folder of its own (" + std::to_string(floor.run.missed) +
          " not pushed within 10 s)");
  PrintSplit("floor", floor_split);
  Row("floor Set Rig up to the push", Spread(floor.run.watch.up_to_push),
      "as Vantic's: from the GetEntry journal line to the SetLogFrequencyEx line");
  Row("floor Set Rig whole", Spread(floor.run.watch.whole),
      "as Vantic's: from the GetEntry journal line to the getband line after the push");

  PrintAgainstFloor(vantic, floor, {vantic_split, vantic_turns}, {floor_split, floor_turns});
}

}  // namespace bench
