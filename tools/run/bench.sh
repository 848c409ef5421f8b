#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up Wine and the trees, then runs the bench (tools/bench/bench.sh), which prints its table
# and writes it to out/bench.md.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

case "$#:${1:-}" in
  0: | 1:--quick) ;;
  *) echo "usage: ./run bench [--quick]" >&2; exit 2 ;;
esac
ensure_packages valgrind
"$HERE/build.sh" windows
ensure_display
ensure_wine_prefix
"$ROOT/tools/bench/bench.sh" "$BUILD/windows" "$ROOT/out/bench.md" "$@"
