#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One architecture's Windows suite under Wine, in a fresh prefix of its own (the trees must be
# built and a display there); its output goes to stdout.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

[ $# -eq 1 ] || { echo "usage: windows_suite.sh ARCH" >&2; exit 2; }
dir=$(arch_field "$1" dir)
rm -f "$BUILD/wineprefix-test/.station-ready"
ensure_wine_prefix "$BUILD/wineprefix-test"
cd "$dir"
ctest --output-on-failure --timeout 600
