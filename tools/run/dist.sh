#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release and writes it to out/dist/. Its options go to release.sh, which tells them.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ensure_packages
"$HERE/release.sh" "$ROOT" "$BUILD/release" "$@"
rm -rf "$ROOT/out/dist"
mkdir -p "$ROOT/out"
cp -r "$BUILD/release/dist" "$ROOT/out/dist"
say "the release, in out/dist/:"
(cd "$ROOT/out/dist" && find . -type f | LC_ALL=C sort | xargs ls -l | awk '{ print $5, $9 }')
cat "$ROOT/out/dist/SHA256SUMS"
