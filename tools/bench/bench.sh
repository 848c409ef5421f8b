#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The station's figures, printed as one markdown table and written to OUT: the native part
# (native/figures.sh), then the Windows part (windows/, the real programs beside the logger
# stand-in under Wine, each figure beside its floor from floor/), once on all cores and once on
# two. Figures only: nothing passes or fails on them.
#   tools/bench/bench.sh WINDOWS_BUILD PROGRAMS OUT [--quick]
# WINDOWS_BUILD gives the stand-in, the driver and the floors; PROGRAMS is the folder holding the
# vantic.exe and ostrel.exe measured (./run bench gives the release's).
# Wine must be ready (WINEPREFIX, DISPLAY): ./run bench sets it up and calls this.
set -euo pipefail
# STATION_DEBUG=1 traces it, as tools/run/lib.sh does every script behind ./run.
[ "${STATION_DEBUG:-}" != 1 ] || set -x

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
WIN=$1
PROGRAMS=$2
TABLE=$3
QUICK=()
[ "${4:-}" = --quick ] && QUICK=(--quick)
DIR=$ROOT/build/bench
mkdir -p "$DIR" "$(dirname "$TABLE")"

say() { printf '== %s\n' "$*" >&2; }

status=0
say "native figures (native/figures.sh)"
"$HERE/native/figures.sh" >"$DIR/native.txt" || status=1

cores=$(nproc)
runs=("all $cores cores|")
[ "$cores" -gt 2 ] && runs+=("2 cores|taskset -c 0,1")
# Memory growth does not depend on the cores: the soak runs in the first run only.
skip=()
exes=()
for exe in "$WIN/tools/standin/logger_standin.exe" "$PROGRAMS/vantic.exe" "$PROGRAMS/ostrel.exe"; do
  [ -f "$exe" ] || { say "no $exe"; exit 1; }
  exes+=("$(winepath -w "$exe")")
done
for run in "${runs[@]}"; do
  title=${run%%|*} pin=${run#*|}
  # A fresh wineserver for each run, started by the pinned wine, on the programs' cores.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  say "both programs and their floors under Wine on $title (display $DISPLAY)"
  # shellcheck disable=SC2086  # $pin is a command and its arguments, or nothing
  STATION_CLK_TCK=$(getconf CLK_TCK) STATION_FILE_WATCH=$DIR/file_watch $pin \
    wine "$WIN/tools/bench/windows/station_bench.exe" "${exes[@]}" "${QUICK[@]}" "${skip[@]}" \
    >"$DIR/windows-${title// /-}.txt" || status=1
  skip=(--skip soak)
done

# The driver's lines: "ROW<TAB>figure<TAB>value<TAB>how" and "FLOOR<TAB>figure<TAB>value<TAB>
# floor<TAB>ratio<TAB>goal<TAB>verdict<TAB>how the floor was made"; the native part's rows are
# "figure<TAB>value<TAB>how" under a header.
{
  printf '# Station figures, %s%s\n\n' "$(date '+%Y-%m-%d %H:%M')" "${QUICK:+ (--quick)}"
  printf 'The programs measured: %s\n\n' "$PROGRAMS"
  for run in "${runs[@]}"; do
    title=${run%%|*}
    printf '## Against the floor, Wine, %s\n\n' "$title"
    printf '| figure | value | floor | ratio | goal | verdict | how the floor was made |\n'
    printf '|---|---|---|---|---|---|---|\n'
    tr -d '\r' <"$DIR/windows-${title// /-}.txt" | awk -F'\t' '$1 == "FLOOR" {
      for (i = 2; i <= 8; ++i) gsub(/\|/, "\\|", $i)
      printf "| %s | %s | %s | %s | %s | %s | %s |\n", $2, $3, $4, $5, $6, $7, $8 }'
    printf '\n'
  done
  printf '## All figures\n\n'
  printf '| where | figure | value | how measured |\n|---|---|---|---|\n'
  awk -F'\t' 'NR > 1 && NF >= 2 {
    for (i = 1; i <= 3; ++i) gsub(/\|/, "\\|", $i)
    printf "| native | %s | %s | %s |\n", $1, $2, $3 }' "$DIR/native.txt"
  for run in "${runs[@]}"; do
    title=${run%%|*}
    tr -d '\r' <"$DIR/windows-${title// /-}.txt" | awk -F'\t' -v where="Wine, $title" '$1 == "ROW" {
      for (i = 2; i <= 4; ++i) gsub(/\|/, "\\|", $i)
      printf "| %s | %s | %s | %s |\n", where, $2, $3, $4 }'
  done
} >"$TABLE"
cat "$TABLE"
say "table written to $TABLE"
[ $status -eq 0 ] || { say "some figures are missing (see above)"; exit 1; }
