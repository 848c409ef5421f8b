// SPDX-License-Identifier: MIT
// The stability part (measurements.h): memory and handles of both programs and the binding floor
// after 1 and after 7 minutes of a file that changes four times a second.
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <tuple>

#include "tools/bench/windows/measurements.h"
#include "tools/bench/windows/process_figures.h"
#include "tools/bench/windows/report.h"
#include "tools/drive/journal_lines.h"

namespace bench {

using namespace std::chrono_literals;
using drive::IsPush;

// Runs Vantic, Ostrel and the binding floor together on one station while a writer thread keeps
// rewriting the frequency file, and samples the memory of all three twice, at times counted from
// one shared start. The journal is read straight after each sample, so the second reading holds
// the pushes that fall between the samples. Those pushes, split into Vantic's and the floor's,
// divide the growth in private memory to give bytes per binding. The writer is joined before its
// count of writes is reported.
void MeasureStability(const BenchOptions& options) {
  const auto first = options.quick ? 15s : 60s;
  const auto second = options.quick ? 90s : 420s;
  Note("stability: samples after %lld s and %lld s", static_cast<long long>(first.count()),
       static_cast<long long>(second.count()));
  Station station(options.exes);
  const PollingPrograms programs = StartBothBesideBindingFloor(station, L"poll_floor_bind.exe");
  WatchedProgram &vantic = *programs.vantic, &ostrel = *programs.ostrel, &floor = *programs.floor;

  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  const drive::ScratchDir& dir = station.dir();
  // The writer's schedule and both samples count from this one moment, so the time the first
  // sample takes does not move the second.
  auto start = Clock::now();
  std::thread writer([&] {
    // Four readings a second, each different from the one before.
    for (int i = 1; !stop; ++i) {
      // The deadline is absolute: a slow write does not delay the later ones, and a writer that
      // has fallen behind catches up without sleeping.
      std::this_thread::sleep_until(start + i * 250ms);
      // 2820100 for i = 1, 2919900 for i = 999, then 2820000 for i = 1000. Values recur after 1000
      // writes (250 s), but neighbours differ.
      dir.RewriteFrequencyInPlace(std::to_string(2820000 + 100 * (i % 1000)) + "\r\n");
      ++written;
    }
  });
  struct Sample {
    MemorySample vantic, ostrel, floor;
  };
  PumpFor(start + first - Clock::now());
  Sample a{vantic.Memory(), ostrel.Memory(), floor.Memory()};
  int vantic_before = 0;
  // This reading also clears the journal's backlog, without which the bindings counted below would
  // include those before the first sample.
  for (const std::string& line : station.journal().NewLines()) {
    vantic_before += IsPush(line) && !IsFloorPush(line);
  }
  Note("stability: first sample taken");
  PumpFor(start + second - Clock::now());
  Sample b{vantic.Memory(), ostrel.Memory(), floor.Memory()};
  int vantic_bindings = 0, floor_bindings = 0;
  for (const std::string& line : station.journal().NewLines()) {
    if (!IsPush(line)) continue;
    ++(IsFloorPush(line) ? floor_bindings : vantic_bindings);
  }
  // The writer looks at the flag only after its sleep and write, so the join can wait about 250 ms
  // and one last change may be written that no counted push answers.
  stop = true;
  writer.join();
  // Bytes per binding: 45 KiB more over 1440 bindings is 45 * 1024 / 1440 = 32 B. NaN without
  // bindings or when either reading is negative, which stands for no figure.
  auto per_binding = [](double before_kib, double after_kib, int bindings) {
    return bindings > 0 && before_kib >= 0 && after_kib >= 0
               ? (after_kib - before_kib) * 1024 / bindings
               : std::nan("");
  };
  const double vantic_growth =
      per_binding(a.vantic.private_kib, b.vantic.private_kib, vantic_bindings);
  const double floor_growth = per_binding(a.floor.private_kib, b.floor.private_kib, floor_bindings);
  Row("Vantic private memory growth per binding", Fixed(vantic_growth, 0) + " B",
      std::to_string(vantic_bindings) + " bindings (pushes) between the samples");
  Row("floor private memory growth per binding", Fixed(floor_growth, 0) + " B",
      std::to_string(floor_bindings) +
          " bindings between the samples; poll_floor --bind: "
          "GetActiveObject, the same calls, Release, beside Vantic on the same file");
  // Growth is held against at least 1 B: a floor that does not grow is still a floor. /proc
  // counts whole 4 KiB pages, which is the figure's resolution.
  const double page_per_binding = 4096.0 / std::max(std::min(vantic_bindings, floor_bindings), 1);
  // std::max keeps its first argument when that is NaN, so a floor without bindings stays NaN
  // instead of becoming 1 B; swapping the arguments would change that. The resolution takes the
  // smaller count of bindings, the coarser of the two: 1440 give 4096 / 1440, about 3 B.
  FloorRow("private memory growth per binding", vantic_growth, std::max(floor_growth, 1.0), "B", 0,
           1.0,
           "poll_floor --bind beside Vantic in the same run; max(floor's growth, 1 B); one 4 KiB "
           "page is " +
               Fixed(page_per_binding, 0) + " B a binding here",
           page_per_binding);
  // Both journal readings together, to match `written`, which also counts from the start of the
  // run.
  const int pushes = vantic_before + vantic_bindings;

  const std::string when = Fixed(std::chrono::duration<double>(first).count() / 60, 1) +
                           " min -> " +
                           Fixed(std::chrono::duration<double>(second).count() / 60, 1) + " min";
  // Only a plus needs adding, as a negative difference brings its own sign: 2000 -> 2040 KiB
  // (+40).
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
        "GetProcessMemoryInfo WorkingSetSize");
    Row(std::string(name) + " handles, " + when,
        std::to_string(x->handles) + " -> " + std::to_string(y->handles) + " (" +
            (y->handles >= x->handles ? "+" : "") + std::to_string(y->handles - x->handles) + ")",
        "NtQuerySystemInformation HandleCount (GetProcessHandleCount reads " +
            std::to_string(y->reported_handles) + " under Wine)");
  }
  Row("changes written / pushed, stability run",
      std::to_string(written.load()) + " / " + std::to_string(pushes),
      "Vantic's pushes; a change within the same cycle as the one before is read together "
      "with it");
}

}  // namespace bench
