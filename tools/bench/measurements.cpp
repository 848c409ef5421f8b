#include "tools/bench/measurements.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tools/bench/process_figures.h"
#include "tools/bench/report.h"
#include "tools/drive/journal_lines.h"
#include "tools/drive/program.h"

namespace bench {
namespace {

using namespace std::chrono_literals;
using drive::IsPush;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// How long the window takes to answer WM_GETTEXT; negative when not within 5 s.
double AnswerMs(HWND window) {
  const auto took = drive::AnswerTime(window, 5s);
  return took ? Ms(*took) : -1;
}

// By nearest rank: p 0.5 is the median, 1.0 the maximum.
double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1];
}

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

std::string Spread(const std::vector<double>& ms) {
  if (ms.empty()) return "none";
  return "median " + Fixed(Percentile(ms, 0.5), 0) + " ms, 99th " + Fixed(Percentile(ms, 0.99), 0) +
         " ms, max " + Fixed(Percentile(ms, 1.0), 0) + " ms";
}

std::string FileText(std::size_t size) {  // as the native benchmark: "28100000\r\n" repeated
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

}  // namespace

void MeasureLatency(const BenchOptions& options) {
  const int readings = options.quick ? 50 : 250;
  const unsigned seed = 20240611;
  Note("latency: %d readings", readings);
  Station station(options.exes);
  WatchedProgram& vantic = station.StartVantic();
  station.dir().WriteFrequency("2820000\r\n");
  station.WaitForPush(vantic, "2304200");
  PumpFor(500ms);  // Set Rig of the first reading is over
  station.journal().NewLines();

  std::mt19937 random(seed);
  std::uniform_int_distribution<int> gap_ms(0, 600);
  std::vector<double> latency, while_idle, while_busy;
  SetRigWatch watch;
  int missed = 0, other_pushes = 0;
  long polls = 0;
  double polling_ms = 0;
  auto last_poll = Clock::now();
  auto poll_journal = [&] {
    auto lines = station.journal().NewLines();
    watch.Take(lines, Clock::now());
    Sleep(2);
    auto now = Clock::now();
    polling_ms += Ms(now - last_poll);
    last_poll = now;
    ++polls;
    return lines;
  };
  for (int i = 1; i <= readings; ++i) {
    // The gap is spent following the journal, so that it is known whether Vantic is still busy
    // with the reading before when this one is written.
    auto write_at = Clock::now() + std::chrono::milliseconds(gap_ms(random));
    while (Clock::now() < write_at) poll_journal();
    const std::string khz = std::to_string(2304200 + i);
    const std::string text = std::to_string(2820000 + 100 * i) + "\r\n";
    const bool busy = watch.busy();
    auto start = Clock::now();
    station.dir().RewriteFrequencyInPlace(text);  // as the radio program's writer does
    bool found = false;
    while (!found && Clock::now() < start + 10s) {
      for (const std::string& line : poll_journal()) {
        if (drive::PushedKhz(line) == khz) {
          found = true;
          double ms = Ms(Clock::now() - start);
          latency.push_back(ms);
          (busy ? while_busy : while_idle).push_back(ms);
        } else if (IsPush(line)) {
          ++other_pushes;  // a reading caught half written, pushed on its own
        }
      }
    }
    if (!found) ++missed;
  }
  if (latency.empty()) throw std::runtime_error("no push was seen");
  const std::string how =
      std::to_string(latency.size()) + " readings rewritten in place at random moments (gaps " +
      "0-600 ms, seed " + std::to_string(seed) + "), from just before the rewrite to the push " +
      "line in the stand-in's journal file, read every " + Fixed(polling_ms / polls, 1) +
      " ms on average; cadence bound 250 ms (one sleep), plus the read and the push";
  Row("push latency, median", Fixed(Percentile(latency, 0.5), 0) + " ms", how);
  Row("push latency, 90th percentile", Fixed(Percentile(latency, 0.9), 0) + " ms", "as above");
  Row("push latency, 99th percentile", Fixed(Percentile(latency, 0.99), 0) + " ms", "as above");
  Row("push latency, maximum", Fixed(Percentile(latency, 1.0), 0) + " ms",
      "as above; " + std::to_string(missed) + " readings not pushed within 10 s, " +
          std::to_string(other_pushes) + " extra pushes of a half-written file");
  Row("push latency, reading written while Vantic idled", Spread(while_idle),
      std::to_string(while_idle.size()) + " of the readings: Vantic's Set Rig for the reading " +
          "before had ended (its last getband journalled)");
  Row("push latency, reading written during Set Rig", Spread(while_busy),
      std::to_string(while_busy.size()) + " of the readings: Set Rig for the reading before " +
          "still running, so its rest comes first");
  Row("Set Rig up to the push", Spread(watch.up_to_push),
      "from the GetEntry journal line (GetEntry done) to the SetLogFrequencyEx line");
  Row("Set Rig whole", Spread(watch.whole),
      "from the GetEntry journal line to the getband line after the push");
}

void MeasureIdle(const BenchOptions& options) {
  const auto duration = options.quick ? 20s : 60s;
  const double seconds = std::chrono::duration<double>(duration).count();
  Note("idle: %.0f s", seconds);
  Station station(options.exes);
  station.dir().WriteFrequency("28100000\r\n");
  WatchedProgram& vantic = station.StartVantic();
  WatchedProgram& ostrel = station.StartOstrel();
  station.WaitForPush(vantic, "2557000");
  if (!ostrel.program->WaitForText(kOstrelInBox, "28100000", 30s)) {
    throw std::runtime_error("Ostrel did not show the reading");
  }
  PumpFor(1s);  // the first cycles' change handling is over
  CpuSample v0 = vantic.Cpu(), o0 = ostrel.Cpu();
  bool server_found = false;
  double server0 = WineserverSeconds(&server_found);
  auto start = Clock::now();
  PumpFor(duration);
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  CpuSample v1 = vantic.Cpu(), o1 = ostrel.Cpu();
  bool server_again = false;
  double server1 = WineserverSeconds(&server_again);
  for (auto [w, a, b] : {std::tuple{&vantic, &v0, &v1}, std::tuple{&ostrel, &o0, &o1}}) {
    std::string source;
    double cpu = CpuBetween(*a, *b, &source);
    Row(w->name + " idle processor time",
        Fixed(cpu * 60 / elapsed * 1e3, 1) + " ms/min (" + Fixed(cpu / elapsed * 100, 3) + " %)",
        "user+kernel over " + Fixed(elapsed, 0) + " s of polling an unchanged 10-byte file, " +
            "both programs running; " + source + "; " + WindowsCpuNote(*a, *b));
  }
  if (server_found && server_again) {
    double cpu = server1 - server0;
    Row("wineserver processor time, same minute",
        Fixed(cpu * 60 / elapsed * 1e3, 0) + " ms/min (" + Fixed(cpu / elapsed * 100, 2) + " %)",
        "/proc/<pid>/stat utime+stime (" + std::to_string(ClockTicks()) +
            " ticks/s); serves both programs, the stand-in and this driver");
  }
}

void MeasureScaling(const BenchOptions& options) {
  const auto duration = options.quick ? 5s : 10s;
  Note("scaling: %lld s per size", static_cast<long long>(duration.count()));
  Station station(options.exes);
  WatchedProgram& vantic = station.StartVantic();
  // Each file's reading differs in its first eight characters, so that each is pushed once.
  const std::size_t sizes[] = {10, 1024, 1u << 20, 16u << 20};
  int n = 0;
  for (std::size_t size : sizes) {
    std::string text = FileText(size);
    text[1] = static_cast<char>('1' + n);  // 21100000, 22100000, ...: pushed as 2487000, ...
    const std::string khz = std::to_string(2276000 + (std::stol(text.substr(0, 8)) / 100));
    ++n;
    station.dir().WriteFrequency(text);
    station.WaitForPush(vantic, khz);
    PumpFor(600ms);  // the change's own cycle and Set Rig are over
    station.journal().NewLines();
    CpuSample c0 = vantic.Cpu();
    auto start = Clock::now();
    double slowest = 0;
    int probes = 0, over_second = 0, unanswered = 0;
    while (Clock::now() - start < duration) {
      double ms = AnswerMs(vantic.window());
      ++probes;
      if (ms < 0) {
        ++unanswered;
      } else {
        slowest = std::max(slowest, ms);
        if (ms > 1000) ++over_second;
      }
      PumpFor(100ms);
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    CpuSample c1 = vantic.Cpu();
    MemorySample m = vantic.Memory();
    int pushes = 0;
    for (const std::string& line : station.journal().NewLines()) pushes += IsPush(line);
    std::string source;
    double cpu = CpuBetween(c0, c1, &source);
    // A cycle is the 250 ms sleep plus the work: cycles = T / (0.25 + c) and c = cpu / cycles.
    double per_cycle = 0.25 * cpu / (elapsed - cpu);
    double cycles = elapsed / (0.25 + per_cycle);
    const std::string name = SizeName(size);
    Row("Vantic processor time per cycle, " + name + " unchanged",
        Fixed(per_cycle * 1e3, 3) + " ms",
        Fixed(cpu * 1e3, 1) + " ms over " + Fixed(elapsed, 1) + " s / about " + Fixed(cycles, 0) +
            " cycles (estimated: T / (250 ms + per-cycle time)); " + source + "; " +
            std::to_string(pushes) + " pushes meanwhile");
    Row("Vantic memory, " + name + " unchanged",
        "WS " + MiB(m.working_set_kib) + ", private " + MiB(m.private_kib),
        "K32GetProcessMemoryInfo WorkingSetSize; private: /proc smaps_rollup Private_Clean + "
        "Private_Dirty (K32 PrivateUsage reads " +
            MiB(m.private_usage_kib) + " under Wine)");
    Row("Vantic slowest WM_GETTEXT answer, " + name, Fixed(slowest, 0) + " ms",
        "SendMessageTimeout every 100 ms for " + Fixed(elapsed, 0) +
            " s: " + std::to_string(probes) + " probes, " + std::to_string(over_second) +
            " over 1 s, " + std::to_string(unanswered) + " unanswered in 5 s");
  }
}

void MeasureStability(const BenchOptions& options) {
  const auto first = options.quick ? 20s : 60s;
  const auto second = options.quick ? 120s : 600s;
  Note("stability: samples after %lld s and %lld s", static_cast<long long>(first.count()),
       static_cast<long long>(second.count()));
  Station station(options.exes);
  station.dir().WriteFrequency("2810000\r\n");
  WatchedProgram& vantic = station.StartVantic();
  WatchedProgram& ostrel = station.StartOstrel();
  station.WaitForPush(vantic, "2304100");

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
    MemorySample vantic, ostrel;
  };
  PumpFor(start + first - Clock::now());
  Sample a{vantic.Memory(), ostrel.Memory()};
  Note("stability: first sample taken");
  PumpFor(start + second - Clock::now());
  Sample b{vantic.Memory(), ostrel.Memory()};
  stop = true;
  writer.join();
  int pushes = 0;
  for (const std::string& line : station.journal().NewLines()) pushes += IsPush(line);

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
        "K32GetProcessMemoryInfo WorkingSetSize");
    Row(std::string(name) + " handles, " + when,
        std::to_string(x->handles) + " -> " + std::to_string(y->handles) + " (" +
            (y->handles >= x->handles ? "+" : "") + std::to_string(y->handles - x->handles) + ")",
        "NtQuerySystemInformation HandleCount (GetProcessHandleCount reads " +
            std::to_string(y->reported_handles) + " under Wine)");
  }
  Row("changes written / pushed, stability run",
      std::to_string(written.load()) + " / " + std::to_string(pushes),
      "a change within the same cycle as the one before is read together with it");
}

}  // namespace bench
