// SPDX-License-Identifier: MIT
#include "tools/bench/windows/turns.h"

#include <winternl.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "tools/bench/windows/report.h"
#include "tools/bench/windows/spread.h"

// Measures the processor time of several programs one at a time by suspending the others, and
// judges how far the resulting ratios can be relied on. IdleByTurns pauses every program, then
// lets each run for one turn a block, keeping both the blocks' figures and the totals. After a
// complete pair of blocks it asks RatioOf and GoalSettled whether more are needed. TurnNoise and
// TurnsSaid later read the finished run through the same RatioOf, with the same program indices.
extern "C" NTSTATUS NTAPI NtSuspendProcess(HANDLE process);
extern "C" NTSTATUS NTAPI NtResumeProcess(HANDLE process);

namespace bench {
namespace {

using namespace std::chrono_literals;

// A resumed program's first cycle is late and runs at once: its turn is timed from the cycle
// after, so that a turn holds only the steady cycles the figure is about.
constexpr auto kSettle = 300ms;

// 0.05 s of processor time in a 10 s turn is 0.05 * 60 / 10 * 1000 = 300 ms a minute.
double MinutesRate(double cpu_s, double seconds) { return cpu_s * 60 / seconds * 1e3; }

// Each program's processor time over its own turns so far.
std::vector<double> Totals(const std::vector<double>& cpu_s, const std::vector<double>& turn_s) {
  std::vector<double> per_min;
  for (std::size_t i = 0; i < cpu_s.size(); ++i)
    per_min.push_back(MinutesRate(cpu_s[i], turn_s[i]));
  return per_min;
}

}  // namespace

// The handle is borrowed, so the program must outlive the pause. When suspending fails the
// constructor throws and the destructor does not run, so there is no resume without its suspend.
Paused::Paused(const WatchedProgram& program) : process_(program.process.Get()) {
  if (NtSuspendProcess(process_) < 0) throw std::runtime_error("cannot pause " + program.name);
}

Paused::~Paused() { NtResumeProcess(process_); }

// Needs `per_min` filled in. A floor that spent nothing gives zero blocks, which GoalSettled takes
// as unsettled.
TurnRatio RatioOf(const TurnRun& run, std::size_t figure, std::size_t floor) {
  TurnRatio result;
  if (run.per_min[floor] <= 0) return result;
  // Totals, not the mean of the blocks' ratios: equal turns of 30 against 10 and 20 against 20
  // give 50 / 30 = 1.67, where the mean would be 2.
  result.ratio = run.per_min[figure] / run.per_min[floor];
  std::vector<double> ratios;
  for (const std::vector<double>& block : run.by_block) {
    if (block[floor] > 0) ratios.push_back(block[figure] / block[floor]);
  }
  result.blocks = static_cast<int>(ratios.size());
  result.half_width = PairsHalfWidth(ratios);
  return result;
}

bool GoalSettled(const TurnRatio& ratio, double goal_ratio) {
  // A ratio of 1.30 within 0.05 settles a goal of 1.20 but not one of 1.27. The test on blocks
  // also keeps out the default half-width of 0, which would settle nearly any goal.
  return ratio.blocks >= 2 && std::fabs(ratio.ratio - goal_ratio) > ratio.half_width;
}

TurnRun IdleByTurns(const std::vector<WatchedProgram*>& programs, const TurnPlan& plan,
                    const std::vector<TurnGoal>& goals) {
  // Optional, so that a turn can lift one pause and renew it; leaving by an exception resumes
  // whatever is still paused.
  std::vector<std::optional<Paused>> paused(programs.size());
  for (std::size_t i = 0; i < programs.size(); ++i) paused[i].emplace(*programs[i]);
  TurnRun run;
  std::vector<double> cpu_s(programs.size(), 0), turn_s(programs.size(), 0);
  for (int block = 0; block < plan.most_blocks; ++block) {
    std::vector<double> figures(programs.size(), 0);
    for (std::size_t k = 0; k < programs.size(); ++k) {
      // Three programs run 0 1 2, then 2 1 0: program 0 has places 0 and 5 and program 1 places 1
      // and 4, the same sum, so a steady drift weighs on each equally.
      const std::size_t i = block % 2 == 0 ? k : programs.size() - 1 - k;
      paused[i].reset();
      PumpFor(kSettle);
      const CpuSample before = programs[i]->Cpu();
      const auto began = Clock::now();
      PumpFor(plan.turn);
      const CpuSample after = programs[i]->Cpu();
      // The time really elapsed, since pumping can overrun the planned turn.
      const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
      // Paused again before the next program is resumed, or two would run at once.
      paused[i].emplace(*programs[i]);
      std::string source;
      const double cpu = CpuBetween(before, after, &source);
      figures[i] = MinutesRate(cpu, seconds);
      cpu_s[i] += cpu;
      turn_s[i] += seconds;
    }
    run.by_block.push_back(figures);
    // With `fewest_blocks` 4 the first check follows the fourth block; with 5 it follows the
    // sixth, as half a pair would leave the drift unbalanced.
    if (block % 2 == 0 || block + 1 < plan.fewest_blocks) continue;  // a pair is complete
    // RatioOf reads these totals, so they must be brought up to date before the goals are tested.
    run.per_min = Totals(cpu_s, turn_s);
    // Without goals this is true at once, and the run ends at its first check.
    const bool all_settled = std::all_of(goals.begin(), goals.end(), [&](const TurnGoal& goal) {
      return GoalSettled(RatioOf(run, goal.figure, goal.floor), goal.goal_ratio);
    });
    if (all_settled) break;
  }
  // Covers blocks run since the last check, as when `most_blocks` is odd.
  run.per_min = Totals(cpu_s, turn_s);
  return run;  // the pauses end here: every program polls again
}

double TurnNoise(const TurnRun& run, std::size_t figure, std::size_t floor) {
  return RatioOf(run, figure, floor).half_width * run.per_min[floor];
}

std::string TurnsSaid(const TurnRun& run, const TurnPlan& plan, std::size_t figure,
                      std::size_t floor) {
  const TurnRatio ratio = RatioOf(run, figure, floor);
  double lowest = INFINITY, highest = 0;
  for (const std::vector<double>& block : run.by_block) {
    // Leaves out the same blocks as RatioOf, so the range and the interval describe the same
    // ratios.
    if (block[floor] <= 0) continue;
    lowest = std::min(lowest, block[figure] / block[floor]);
    highest = std::max(highest, block[figure] / block[floor]);
  }
  return "by turns, each alone while the others were paused: " +
         std::to_string(run.by_block.size()) + " blocks (A B ..., then ... B A) of " +
         Fixed(std::chrono::duration<double>(plan.turn).count(), 0) +
         " s turns; the blocks' ratios " + Fixed(lowest, 2) + " to " + Fixed(highest, 2) +
         ", 95 % within +-" + Fixed(ratio.half_width, 2);
}

}  // namespace bench
