// SPDX-License-Identifier: MIT
#pragma once
// The bench's parts. Each starts its own station and prints its figures as Row lines, and
// sets them against the floor (floor/poll_floor.cpp) measured beside them in FloorRow lines.
//   latency    readings written at random moments; time until the stand-in journals the push
//   idle       processor time of both programs polling an unchanged file, and the wineserver's,
//              with Ostrel's window in front and then behind
//   calls      system calls per idle cycle of both programs, and of Vantic in a folder Windows
//              virtualizes (each cycle looks at the times of the folder's ft1000file and its
//              VirtualStore copy), against floors that do the same
//   scaling    Vantic polling unchanged files of 10 B to 16 MiB: processor time per cycle,
//              memory, and how long its window takes to answer
//   start-up   Vantic from process start to showing the logger's band
//   reader     a screen reader in another process reading one box of each program, and its
//              whole window, at random moments of the poll cycle
//   soak       memory growth per screen-reader question and per push, both programs against a
//              floor that answers with the standard accessible object and binds as often
// A part that cannot go on throws; the figures it printed before stand.
#include "tools/bench/windows/bench_station.h"

namespace bench {

struct BenchOptions {
  StationExes exes;
  bool quick = false;  // shorter runs and fewer readings, for a first look
};

void MeasureLatency(const BenchOptions& options);
void MeasureIdle(const BenchOptions& options);
void MeasureCalls(const BenchOptions& options);
void MeasureScaling(const BenchOptions& options);
void MeasureStartUp(const BenchOptions& options);
void MeasureReader(const BenchOptions& options);
void MeasureSoak(const BenchOptions& options);

}  // namespace bench
