#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One architecture's Windows suite under Wine, in a fresh prefix of its own (the trees must be
# built), on the display there is or an Xvfb of its own; its output goes to stdout. With a group
# (platform_tests, e2e_vantic, ...: `ctest -N` in the build folder lists them), that one alone.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

[ $# -eq 1 ] || [ $# -eq 2 ] || { echo "usage: windows_suite.sh ARCH [GROUP]" >&2; exit 2; }
dir=$(arch_field "$1" dir)
ensure_display
rm -f "$BUILD/wineprefix-test/.station-ready"
ensure_wine_prefix "$BUILD/wineprefix-test"
# Xvfb runs no window manager, and Wine waits 2 s at every window it destroys for one to take the
# window down: a QUIT would seem to take 2 s that Windows does not spend. Unmanaged windows are
# taken down at once, so the tests see how fast the programs themselves end.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
cd "$dir"
if [ $# -eq 2 ]; then
  ctest --output-on-failure --timeout 600 -R "^$2\$"
else
  ctest --output-on-failure --timeout 600
fi
