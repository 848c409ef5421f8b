#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The developers' guide's table of commands is ./run's own, row for row.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

guide=$(awk '/^\| command \| what it does \|$/ { on = 1 } on && !/^\|/ { exit } on' \
  "$ROOT/docs/developer.md")
expected=$("$ROOT/run" help --markdown)
if [ "$guide" != "$expected" ]; then
  say "docs/developer.md's table of commands differs from ./run's; ./run's is:"
  printf '%s\n' "$expected" >&2
  exit 1
fi
