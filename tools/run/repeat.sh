#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs the Windows suite COUNT times for each architecture, each in a fresh prefix, and
# prints one line a run and architecture; the logs stay in build/repeat/. Fails when any run failed.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

count=${1:-}
[ $# -eq 1 ] && [[ "$count" =~ ^[1-9][0-9]*$ ]] || { echo "usage: ./run test [--repeat N]" >&2; exit 2; }
ensure_packages
"$HERE/build.sh" windows
ensure_display
mkdir -p "$BUILD/repeat"
cores=$(nproc)
runs=0
failures=0
for i in $(seq 1 "$count"); do
  for arch in "${WINDOWS_ARCHS[@]}"; do
    log=$BUILD/repeat/run-$i-$arch.log
    start=$(date +%s)
    outcome=passed
    "$HERE/windows_suite.sh" "$arch" >"$log" 2>&1 || outcome=FAILED
    took=$(( $(date +%s) - start ))
    runs=$((runs + 1))
    printf 'run %d/%d, %s: %s in %d s on %d cores' "$i" "$count" "$arch" "$outcome" "$took" "$cores"
    if [ "$outcome" = FAILED ]; then
      failures=$((failures + 1))
      printf ': %s(log %s)' "$( (grep -E '^\[  FAILED  \] [^ ]+\.' "$log" || true) |
                               awk '{print $4}' | sort -u | tr '\n' ' ')" "$log"
    fi
    printf '\n'
  done
done
printf '%d passed, %d failed\n' $((runs - failures)) "$failures"
[ "$failures" -eq 0 ]
