#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds a native tree and runs its tests: `native` (plain) or `sanitize` (ASan and UBSan).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

case "${1:-}" in
  native) dir=$BUILD/native ;;
  sanitize) dir=$BUILD/native-sanitize ;;
  *) echo "usage: native_tests.sh native|sanitize" >&2; exit 2 ;;
esac
"$HERE/build.sh" "$1"
cd "$dir"
ctest --output-on-failure -j"$JOBS"
