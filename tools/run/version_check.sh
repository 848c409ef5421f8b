#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The version of a tree without the project's full history: a shallow clone and an exported
# archive of the last commit stop at configure unless given the version and the build number,
# and take them when given; a version that is not the project's stops too. Configure only, for
# x64: the version resource's script, version.txt and build_number.txt are written then.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

work=$BUILD/version-check
rm -rf "$work"
mkdir -p "$work"
on_exit rm -rf "$work"

# Both trees hold the files as they stand, as an archive of them would; the shallow one has the
# last commit alone for its history.
for tree in archive shallow; do
  mkdir "$work/$tree"
  (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' file; do
       if [ -f "$file" ]; then printf '%s\0' "$file"; fi
     done | xargs -0 cp --parents -t "$work/$tree")
done
git -C "$work/shallow" init -q
git -C "$work/shallow" fetch -q --depth 1 "file://$ROOT" HEAD
git -C "$work/shallow" reset -q FETCH_HEAD
project=$(sed -n 's/^project(station_tools VERSION \([0-9.]*\) .*/\1/p' "$ROOT/CMakeLists.txt")

# tree | cmake arguments | what configure must end with: "stops: TEXT" for a failure whose
# message holds TEXT, or "VERSION-TEXT BUILD" for the version written.
CASES=(
  "shallow||stops: full history"
  "shallow|-DSTATION_BUILD_NUMBER=190|stops: full history"
  "shallow|-DSTATION_VERSION=$project+g0123456789ab -DSTATION_BUILD_NUMBER=190|$project+g0123456789ab 190"
  "archive||stops: full history"
  "archive|-DSTATION_VERSION=$project|stops: full history"
  "archive|-DSTATION_VERSION=$project -DSTATION_BUILD_NUMBER=7|$project 7"
  "archive|-DSTATION_VERSION=9.9.9 -DSTATION_BUILD_NUMBER=7|stops: is not the project's"
  "archive|-DSTATION_VERSION=$project -DSTATION_BUILD_NUMBER=x7|stops: is not a number"
)
failures=0
n=0
for row in "${CASES[@]}"; do
  IFS='|' read -r tree args expect <<<"$row"
  n=$((n + 1))
  dir=$work/build-$n
  read -r -a cmake_args <<<"$args"
  if cmake -S "$work/$tree" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       -DCMAKE_TOOLCHAIN_FILE="$(arch_field x64 toolchain "$work/$tree")" "${cmake_args[@]}" \
       >"$dir.log" 2>&1; then
    got="$(cat "$dir/version.txt") $(cat "$dir/build_number.txt")"
    # The version resource shows the same numbers as the files the release names itself by.
    if ! grep -q "^FILEVERSION ${project//./,},${got##* }\$" "$dir/vantic/vantic.rc" ||
       ! grep -q "\"FileVersion\", \"${got% *}\"" "$dir/vantic/vantic.rc"; then
      got+=" (the version resource says otherwise)"
    fi
  else
    got="stops: $(tr '\n' ' ' <"$dir.log" | sed 's/  */ /g')"
  fi
  case $expect in
    "stops: "*) [[ $got == *"${expect#stops: }"* && $got == "stops: "* ]] && ok=1 || ok=0 ;;
    *) [ "$got" = "$expect" ] && ok=1 || ok=0 ;;
  esac
  if [ "$ok" = 0 ]; then
    say "the $tree tree with \"$args\": expected \"$expect\", got \"${got:0:400}\""
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
say "a tree without history stops unless given its version, and takes it when given"
