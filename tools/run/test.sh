#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every test, each stage as a process of its own: the developers' guide's table of commands, the
# formatting, the native tests plain and under the sanitizers, fuzzing, the Windows suite under
# Wine for each architecture, and the release built twice and compared. A failing stage is told and the rest
# still run; the script fails at the end. With --repeat N, only the Windows suite, N times.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

case "${1:-}" in
  "") [ $# -le 1 ] || { echo "usage: ./run test [--repeat N]" >&2; exit 2; } ;;
  --repeat) [ $# -eq 2 ] || { echo "usage: ./run test [--repeat N]" >&2; exit 2; }
            exec "$HERE/repeat.sh" "$2" ;;
  *) echo "usage: ./run test [--repeat N]" >&2; exit 2 ;;
esac

failed=()
# A stage runs as the condition of an `if`, where errexit is off: the library's functions that run
# as stages return their failure themselves.
stage() {  # title, command...
  local title=$1; shift
  say "$title"
  if ! "$@"; then
    failed+=("$title")
    say "FAILED: $title"
  fi
}

stage "the packages the tests need" ensure_packages
stage "the developers' guide's table of commands" "$HERE/check_command_table.sh"
stage "the tree's formatting" "$HERE/check_format.sh"
stage "the licence at the head of each source file" "$HERE/check_spdx.sh"
stage "native build and tests" "$HERE/native_tests.sh" native
stage "native tests under AddressSanitizer and UndefinedBehaviorSanitizer" \
  "$HERE/native_tests.sh" sanitize
stage "fuzzing the number parsing and number text" "$HERE/fuzz.sh" 30
stage "Windows builds" "$HERE/build.sh" windows
stage "a display for Wine" ensure_display
for arch in "${WINDOWS_ARCHS[@]}"; do
  stage "Windows tests under Wine, $arch" "$HERE/windows_suite.sh" "$arch"
done
stage "the version of a tree without history" "$HERE/version_check.sh"
stage "the release, built twice in two places and compared" "$HERE/reproducible.sh"
stage "the release's programs: their header and version" "$HERE/release_check.sh" \
  "$BUILD/release/dist"
stage "the release's bills of materials against the linker's maps" "$HERE/bom_check.sh"
stage "the release signed with a throwaway certificate and keys" "$HERE/sign_check.sh"

if [ ${#failed[@]} -ne 0 ]; then
  say "FAILED: $(printf '%s; ' "${failed[@]}")"
  exit 1
fi
say "all tests passed"
