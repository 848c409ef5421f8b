#!/usr/bin/env bash
# Builds the release of the tree at SOURCE in OUT: OUT/ARCH holds each build, OUT/dist what
# ./run dist publishes. VERSION, BUILD (the version's fourth number) and COMMIT are empty for the
# tree itself, which knows them from its history; a copy without history is given them. EPOCH is
# the time every file of it carries.
#   release.sh SOURCE OUT VERSION EPOCH [BUILD COMMIT]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

[ $# -eq 4 ] || [ $# -eq 6 ] ||
  { echo "usage: release.sh SOURCE OUT VERSION EPOCH [BUILD COMMIT]" >&2; exit 2; }
source=$1 out=$2 version=$3 epoch=$4 build=${5:-} commit=${6:-}
dist=$out/dist
PROGRAMS=(bridge/vantic console/ostrel)
# The packages whose tools made a release, and their versions, for BUILDINFO.txt.
TOOLCHAIN_PACKAGES=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
                    gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix
                    binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
                    mingw-w64-x86-64-dev mingw-w64-i686-dev mingw-w64-common zip)

write_buildinfo() {  # file version commit
  local p
  {
    printf 'Vantic and Ostrel %s\n' "$2"
    printf 'commit %s\n\n' "${3:-unknown}"
    printf 'Built on Debian with these packages:\n'
    for p in "${TOOLCHAIN_PACKAGES[@]}"; do
      printf '  %-30s %s\n' "$p" "$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || echo '(not installed)')"
    done
  } >"$1"
}
# objcopy stamps the programs it writes with this time rather than the clock's.
export SOURCE_DATE_EPOCH=$epoch

rm -rf "$dist"
mkdir -p "$dist"
for arch in "${WINDOWS_ARCHS[@]}"; do
  dir=$out/$arch
  triple=$(arch_field "$arch" triple)
  toolchain=$(arch_field "$arch" toolchain "$source")
  cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSTATION_VERSION="$version" \
    -DSTATION_BUILD_NUMBER="$build" >/dev/null
  cmake --build "$dir" -j"$JOBS" --target "${PROGRAMS[@]##*/}" >/dev/null
  # Some web servers read a "+" in a path as a space: the zip's name has "-" where the version
  # has "+" (1.0.0-g1234abcd5678); the programs' Properties show the version itself.
  shown=$(cat "$dir/version.txt")
  name=Vantic-Ostrel-${shown//+/-}-$arch
  stage=$out/stage-$arch
  rm -rf "$stage"
  mkdir -p "$stage/$name" "$dist/debug-$arch"
  for program in "${PROGRAMS[@]}"; do
    # The debug information stays beside the release, so that a crash address a station
    # reports can still be read (the stripped program names it in its debug link).
    exe=$dir/$program.exe
    debug=$dist/debug-$arch/${program##*/}.exe.debug
    "$triple-objcopy" --only-keep-debug "$exe" "$debug"
    "$triple-objcopy" --strip-all "$exe" "$stage/$name/${program##*/}.exe"
    "$triple-objcopy" --add-gnu-debuglink="$debug" "$stage/$name/${program##*/}.exe"
  done
  sed 's/$/\r/' "$source/tools/dist/station_guide.txt" >"$stage/$name/README.txt"
  sed 's/$/\r/' "$source/tools/dist/NOTICE.txt" >"$stage/$name/NOTICE.txt"
  # A zip's bytes follow its files' times, modes and order: all three are fixed.
  find "$stage" -type f -exec chmod 0644 {} + -exec touch -d "@$epoch" {} +
  (cd "$stage" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -q "$dist/$name.zip" -@)
done
(cd "$dist" && sha256sum -- *.zip >SHA256SUMS)
[ -n "$commit" ] || commit=$(git -C "$source" rev-parse HEAD 2>/dev/null) || commit=""
write_buildinfo "$dist/BUILDINFO.txt" "$shown" "$commit"
