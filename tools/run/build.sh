#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the named trees (default: native and windows):
#   native    build/native, the portable core and its tests on Linux
#   sanitize  build/native-sanitize, the same under AddressSanitizer and UBSan
#   windows   build/windows (x64) and build/windows-x86, with mingw-w64
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build_windows() {
  local arch dir toolchain peer_dir
  for arch in "${WINDOWS_ARCHS[@]}"; do
    dir=$(arch_field "$arch" dir)
    toolchain=$(arch_field "$arch" toolchain)
    peer_dir=$(arch_field "$(arch_field "$arch" peer)" dir)
    say "Windows build, $arch: $dir"
    # A folder configured with another toolchain file is built afresh: CMake keeps the first one.
    if [ -f "$dir/CMakeCache.txt" ] &&
       ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$dir/CMakeCache.txt"; then
      rm -rf "$dir"
    fi
    configure_and_build "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DSTATION_PEER_STANDIN="$peer_dir/tools/standin/logger_standin.exe"
  done
}

ensure_packages
trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(native windows)
for tree in "${trees[@]}"; do
  case "$tree" in
    native) configure_and_build "$BUILD/native" ;;
    sanitize) configure_and_build "$BUILD/native-sanitize" -DSTATION_SANITIZE=ON ;;
    windows) build_windows ;;
    *) echo "usage: build.sh [native|sanitize|windows]..." >&2; exit 2 ;;
  esac
done
