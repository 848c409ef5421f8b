#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The version of a tree without the project's full history, checked rather than trusted: a
# shallow clone stops at configure unless given the version and the build number, an exported
# archive unless given the commit too, each telling every flag it lacks at once; a commit given
# where there is a .git must be HEAD's; a version that is not the project's stops too. Configure
# only, for x64: the version resource's script and the version files are written then. Last,
# release.sh itself, which tells an archive's missing flags, --time among them, before it builds.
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

head=$(git -C "$work/shallow" rev-parse HEAD)
short=${head:0:12}
# tree | cmake arguments | what configure must end with: "stops: TEXT" for a failure whose
# message holds TEXT (each of TEXT & TEXT...), or "VERSION-TEXT BUILD COMMIT" for what is written.
CASES=(
  "shallow||stops: -DSTATION_VERSION=$project+gCOMMIT -DSTATION_BUILD_NUMBER=N (to"
  "shallow|-DSTATION_BUILD_NUMBER=190|stops: full history & give: -DSTATION_VERSION="
  "shallow|-DSTATION_VERSION=$project+g$short -DSTATION_BUILD_NUMBER=190|$project+g$short 190 $head"
  "shallow|-DSTATION_VERSION=$project+gdeadbeef0000 -DSTATION_BUILD_NUMBER=7|stops: the commit deadbeef0000 given for the version is not the tree's HEAD, $head"
  "shallow|-DSTATION_VERSION=$project -DSTATION_BUILD_NUMBER=7 -DSTATION_COMMIT=deadbeef0000|stops: is not the tree's HEAD"
  "archive||stops: has no .git & -DSTATION_VERSION=$project+gCOMMIT -DSTATION_BUILD_NUMBER=N -DSTATION_COMMIT=HASH (to"
  "archive|-DSTATION_VERSION=$project|stops: -DSTATION_BUILD_NUMBER=N -DSTATION_COMMIT=HASH (to"
  "archive|-DSTATION_VERSION=$project -DSTATION_BUILD_NUMBER=7|stops: -DSTATION_COMMIT=HASH (to"
  "archive|-DSTATION_VERSION=$project -DSTATION_BUILD_NUMBER=7 -DSTATION_COMMIT=$head|$project 7 $head"
  "archive|-DSTATION_VERSION=$project+gdeadbeef0000 -DSTATION_BUILD_NUMBER=7 -DSTATION_COMMIT=$head|stops: names the commit deadbeef0000"
  "archive|-DSTATION_VERSION=$project -DSTATION_BUILD_NUMBER=7 -DSTATION_COMMIT=v1.0|stops: is not a commit's hash"
  "archive|-DSTATION_VERSION=9.9.9 -DSTATION_BUILD_NUMBER=7 -DSTATION_COMMIT=$head|stops: is not the project's"
  "archive|-DSTATION_VERSION=$project -DSTATION_BUILD_NUMBER=x7 -DSTATION_COMMIT=$head|stops: is not a number"
)
failures=0
n=0
for row in "${CASES[@]}"; do
  IFS='|' read -r tree args expect <<<"$row"
  n=$((n + 1))
  dir=$work/build-$n
  read -r -a cmake_args <<<"$args"
  if cmake -S "$work/$tree" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       -DCMAKE_TOOLCHAIN_FILE="$(arch_field x64 programs-toolchain "$work/$tree")" "${cmake_args[@]}" \
       >"$dir.log" 2>&1; then
    build=$(cat "$dir/build_number.txt")
    got="$(cat "$dir/version.txt") $build $(cat "$dir/commit.txt")"
    # The version resource shows the same numbers as the files the release names itself by, in
    # its numbers and its strings, and the commit in a field of its own.
    number=$(cat "$dir/version_number.txt")
    if ! grep -q "^FILEVERSION ${project//./,},$build\$" "$dir/vantic/vantic.rc" ||
       [ "${number%-dirty}" != "$project.$build" ] ||
       ! grep -q "\"FileVersion\", \"$number\"" "$dir/vantic/vantic.rc" ||
       ! grep -q "\"ProductVersion\", \"$number\"" "$dir/vantic/vantic.rc" ||
       ! grep -q "\"Commit\", \"${got##* }\"" "$dir/vantic/vantic.rc"; then
      got+=" (the version resource says otherwise)"
    fi
  else
    got="stops: $(tr '\n' ' ' <"$dir.log" | sed 's/  */ /g')"
  fi
  case $expect in
    "stops: "*)
      ok=0
      if [[ $got == "stops: "* ]]; then
        ok=1
        parts=${expect#stops: }
        while [ -n "$parts" ]; do
          part=${parts%% & *}
          [[ $got == *"$part"* ]] || ok=0
          [ "$part" = "$parts" ] && parts="" || parts=${parts#* & }
        done
      fi ;;
    *) [ "$got" = "$expect" ] && ok=1 || ok=0 ;;
  esac
  if [ "$ok" = 0 ]; then
    say "the $tree tree with \"$args\": expected \"$expect\", got \"${got:0:400}\""
    failures=$((failures + 1))
  fi
done

# release.sh tells all that a tree lacks in one message, and stops before it builds.
# tree | the flags the message must name | a flag it must not name
RELEASE_CASES=(
  "archive|--version $project+gCOMMIT --build-number N --commit HASH --time SECONDS|"
  "shallow|--version $project+gCOMMIT --build-number N|--commit"
)
for row in "${RELEASE_CASES[@]}"; do
  IFS='|' read -r tree named unnamed <<<"$row"
  if "$HERE/release.sh" "$work/$tree" "$work/release-$tree" >"$work/release-$tree.log" 2>&1 ||
     ! grep -qF "give $named " "$work/release-$tree.log" ||
     { [ -n "$unnamed" ] && grep -qF -- "$unnamed" "$work/release-$tree.log"; } ||
     [ -d "$work/release-$tree/x64" ]; then
    say "release.sh on the $tree tree with no flags: expected one message naming \"$named\"" \
        "and no build, got \"$(tr '\n' ' ' <"$work/release-$tree.log" | cut -c1-400)\""
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
say "a tree without history stops unless given what it lacks, all told at once; a commit given" \
    "must be HEAD's"
