#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up Wine, the trees and the release, then runs the bench (tools/bench/bench.sh) on the
# release's programs; it prints its table and writes it to out/bench.md.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

case "$#:${1:-}" in
  0: | 1:--quick) ;;
  *) echo "usage: ./run bench [--quick]" >&2; exit 2 ;;
esac
ensure_packages valgrind strace
"$HERE/build.sh" windows
# The figures are those of the programs a station runs: the release's, stripped of their debug
# information, built as ./run dist builds them and taken from its x64 zip.
"$HERE/release.sh" "$ROOT" "$BUILD/release"
programs=$BUILD/bench/release-x64
rm -rf "$programs"
mkdir -p "$programs"
zips=("$BUILD"/release/dist/Vantic-Ostrel-*-x64.zip)
if [ ${#zips[@]} -ne 1 ] || [ ! -f "${zips[0]}" ]; then
  say "no single x64 zip in $BUILD/release/dist"
  exit 1
fi
unzip -q -j "${zips[0]}" '*/vantic.exe' '*/ostrel.exe' -d "$programs"
ensure_display
ensure_wine_prefix
"$ROOT/tools/bench/bench.sh" "$BUILD/windows" "$programs" "$ROOT/out/bench.md" "$@"
