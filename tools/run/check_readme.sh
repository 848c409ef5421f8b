#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's table of commands is ./run's own, row for row.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readme=$(awk '/^\| command \| what it does \|$/ { on = 1 } on && !/^\|/ { exit } on' "$ROOT/README.md")
expected=$("$ROOT/run" help --markdown)
if [ "$readme" != "$expected" ]; then
  say "README.md's table of commands differs from ./run's; ./run's is:"
  printf '%s\n' "$expected" >&2
  exit 1
fi
