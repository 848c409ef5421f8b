// SPDX-License-Identifier: MIT
#pragma once
// Idle processor time measured by turns: each program polls alone for a turn while the others
// are paused, in blocks that run A B C and then C B A, so that whatever drifts over the run (the
// machine's other load, the wineserver's caches) falls on each program alike and none competes
// with another for the wineserver during its own turn.
//
// How many blocks is read from the figures themselves: the blocks go on until each goal lies
// outside the noise of its ratio (the 95 % interval of the blocks' ratios about the ratio of the
// totals), or until the longest run allowed. A row whose goal is still inside its noise then says
// "unsettled" (report.h): its verdict would be no better than a coin's.
#include <chrono>
#include <string>
#include <vector>

#include "tools/bench/windows/bench_station.h"

namespace bench {

// Every thread of the program stopped for as long as this lives (Wine keeps them waiting in the
// wineserver), so that it spends nothing while others are measured. Throws when it cannot.
class Paused {
 public:
  explicit Paused(const WatchedProgram& program);
  ~Paused();
  Paused(const Paused&) = delete;
  Paused& operator=(const Paused&) = delete;

 private:
  HANDLE process_;
};

// A figure set against its floor with a goal: indices into the programs measured.
struct TurnGoal {
  std::size_t figure, floor;
  double goal_ratio;
};

struct TurnPlan {
  Clock::duration turn;
  int fewest_blocks, most_blocks;  // blocks come in pairs: A B C, then C B A
};

struct TurnRun {
  std::vector<double> per_min;                // each program's over its own turns, ms a minute
  std::vector<std::vector<double>> by_block;  // [block][program], ms a minute
};

// The programs must all be polling; each is paused outside its turns and runs again after.
TurnRun IdleByTurns(const std::vector<WatchedProgram*>& programs, const TurnPlan& plan,
                    const std::vector<TurnGoal>& goals);

// The ratio of the totals, and the half-width of its 95 % interval from the blocks' ratios.
struct TurnRatio {
  double ratio = 0, half_width = 0;
  int blocks = 0;
};
TurnRatio RatioOf(const TurnRun& run, std::size_t figure, std::size_t floor);
// Whether the goal lies outside the ratio's interval, so that the verdict is the figures' own.
bool GoalSettled(const TurnRatio& ratio, double goal_ratio);

// The noise of the figure's ratio in the figure's unit, for FloorRow: the interval's half-width
// times the floor.
double TurnNoise(const TurnRun& run, std::size_t figure, std::size_t floor);

// What the floor row says of the turns: how many, how long, and the blocks' ratios.
std::string TurnsSaid(const TurnRun& run, const TurnPlan& plan, std::size_t figure,
                      std::size_t floor);

}  // namespace bench
