#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release built twice, from the tree and from a copy of it in another folder with fresh file
# times, must be the same bytes: programs, debug information, zips and sums.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

first=$BUILD/release
second=$BUILD/repro
"$HERE/release.sh" "$ROOT" "$first"
rm -rf "$second"
mkdir -p "$second/source"
# The tree as it stands: tracked and new files, less those deleted but not yet committed.
(cd "$ROOT" && git ls-files -z --cached --others --exclude-standard |
   while IFS= read -r -d '' file; do
     if [ -f "$file" ]; then printf '%s\0' "$file"; fi
   done | xargs -0 cp --parents -t "$second/source")
# The copy has no history: it is told what the tree knew, as ./run dist is told in such a tree.
"$HERE/release.sh" "$second/source" "$second" --version "$(cat "$first/x64/version.txt")" \
  --build-number "$(cat "$first/x64/build_number.txt")" --commit "$(git -C "$ROOT" rev-parse HEAD)" \
  --time "$(git -C "$ROOT" log -1 --format=%ct)"
if ! diff -r "$first/dist" "$second/dist" >&2; then
  say "the two builds of the release differ"
  exit 1
fi
say "both builds gave the same bytes: $(cd "$first/dist" && echo *.zip)"
