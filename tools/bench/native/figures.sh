#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Native figures of the poll loop core: builds this folder (RelWithDebInfo, into build/bench) and
# prints instructions per poll cycle (callgrind), processor time per cycle for files of 10 B to
# 16 MiB, and the peak resident memory, as tab-separated rows "figure, value, how measured" under
# a header row. Prints figures only; nothing passes or fails on them. tools/bench/bench.sh makes
# them part of its table. The same build makes build/bench/file_watch, which the Windows bench driver
# starts to watch its station folder from the Linux side.
#   tools/bench/native/figures.sh
set -euo pipefail
# STATION_DEBUG=1 traces it, as tools/run/lib.sh does every script behind ./run.
[ "${STATION_DEBUG:-}" != 1 ] || set -x

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
DIR=$ROOT/build/bench
BENCH=$DIR/poll_cycle_bench

cmake -S "$ROOT/tools/bench/native" -B "$DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$DIR" -j"$(nproc 2>/dev/null || echo 2)" >/dev/null

# Instructions callgrind counts for the whole run of N cycles.
instructions() {  # cycles, bench arguments...
  local cycles=$1; shift
  local out=$DIR/callgrind.$cycles.$$.out
  valgrind --tool=callgrind --callgrind-out-file="$out" "$BENCH" --cycles "$cycles" "$@" \
    >/dev/null 2>"$DIR/callgrind.log"
  awk '/^summary:/ { print $2; found = 1; exit } END { if (!found) exit 1 }' "$out"
  rm -f "$out"
}

# Instructions per cycle: the difference of N + 1000 and 1000 cycles over N (10000 unless
# given), start-up cancels.
per_cycle() {  # label, cycles N, bench arguments...
  local label=$1 n=$2; shift 2
  local few many
  few=$(instructions 1000 "$@")
  many=$(instructions $((n + 1000)) "$@")
  awk -v label="$label" -v few="$few" -v many="$many" -v n="$n" 'BEGIN {
    printf "%s\t%.1f\tcallgrind Ir, (%d - %d) / %d cycles\n", label, (many - few) / n, many, few, n
  }'
}

{
  printf 'figure\tvalue\thow measured\n'
  if command -v valgrind >/dev/null; then
    per_cycle "instructions per cycle, 10 B unchanged" 10000 --size 10
    per_cycle "instructions per cycle, 10 B changed" 10000 --size 10 --changed
    per_cycle "instructions per cycle, 64 KiB unchanged" 1000 --size 65536
    per_cycle "instructions per cycle, 1 MiB unchanged" 100 --size 1048576
  else
    printf 'instructions per cycle\t-\tvalgrind is not installed\n'
  fi
  "$BENCH"
}
