#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release and writes it to out/dist/.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

[ $# -eq 0 ] || { echo "usage: ./run dist" >&2; exit 2; }

ensure_packages
"$HERE/release.sh" "$ROOT" "$BUILD/release" "" "$(release_epoch)"
rm -rf "$ROOT/out/dist"
mkdir -p "$ROOT/out"
cp -r "$BUILD/release/dist" "$ROOT/out/dist"
say "the release, in out/dist/:"
(cd "$ROOT/out/dist" && find . -type f | LC_ALL=C sort | xargs ls -l | awk '{ print $5, $9 }')
cat "$ROOT/out/dist/SHA256SUMS"
