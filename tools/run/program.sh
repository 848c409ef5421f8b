#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts a built program (vantic/vantic.exe or ostrel/ostrel.exe) under the station's own Wine
# (WINEPREFIX as the user has it, where its logger runs), in the current directory.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

[ $# -eq 1 ] || { echo "usage: program.sh vantic/vantic.exe|ostrel/ostrel.exe" >&2; exit 2; }
# The programs are built in their own tree inside the Windows build (cmake/programs_tree.cmake).
exe=$BUILD/windows/programs/$1
[ -f "$exe" ] || { ensure_packages; "$HERE/build.sh"; }
ensure_display
wine "$exe"
