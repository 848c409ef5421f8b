#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (tests/fuzz, a clang project of its own) into build/fuzz and runs
# each for SECONDS (default 60) on a scratch copy of its seed corpus; fails when a target finds a
# crash, after every target has had its turn.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

seconds=${1:-60}
[ $# -le 1 ] && [[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: ./run fuzz [seconds]" >&2; exit 2; }
ensure_packages
dir=$BUILD/fuzz
cmake -S "$ROOT/tests/fuzz" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j"$JOBS"
failed=0
for name in parse number_text; do
  work=$dir/work/$name
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/crashes"
  cp "$ROOT/tests/fuzz/corpus/$name/"* "$work/corpus/"
  say "fuzzing ${name}_fuzz for ${seconds} s"
  if "$dir/${name}_fuzz" -max_total_time="$seconds" -artifact_prefix="$work/crashes/" \
      "$work/corpus" >"$work/log" 2>&1; then
    grep -E '^Done [0-9]+ runs' "$work/log" >&2 || true
  else
    failed=1
    tail -n 40 "$work/log" >&2
    say "${name}_fuzz FAILED; log $work/log, input in $work/crashes/"
  fi
done
exit $failed
