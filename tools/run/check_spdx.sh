#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every tracked source file of ours names its licence at its head: the line
# "SPDX-License-Identifier: MIT" in the file's own comment style, first, or second after a shebang
# or an XML declaration. Lists each file without it and fails. Data, images, the fuzz corpus and
# the documents are not source.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

TAG='SPDX-License-Identifier: MIT'

# The line a file must carry, or nothing when it is not source of ours.
spdx_line() {  # file
  case $1 in
    tests/fuzz/corpus/*) ;;
    *.cpp | *.h | *.rc.in) echo "// $TAG" ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.pl | *.pm) echo "# $TAG" ;;
    *.manifest) echo "<!-- $TAG -->" ;;
    *) if [ "$(head -c 2 "$1")" = '#!' ]; then echo "# $TAG"; fi ;;
  esac
}

cd "$ROOT"
missing=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  line=$(spdx_line "$file")
  [ -n "$line" ] || continue
  case $(head -n 1 "$file") in
    '#!'* | '<?xml'*) at=2 ;;
    *) at=1 ;;
  esac
  [ "$(sed -n "${at}p" "$file")" = "$line" ] || missing+=("$file")
done < <(git ls-files -z)
if [ ${#missing[@]} -gt 0 ]; then
  say "these source files do not name their licence (\"$TAG\") at their head:"
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
