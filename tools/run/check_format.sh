#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every C++ file in the tree is as clang-format (.clang-format, the house style) writes it. The
# version is pinned: another one may lay out the same code another way.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mapfile -d '' -t files < <(git -C "$ROOT" ls-files -z '*.cpp' '*.h')
# With no file at all clang-format would format its standard input and pass.
if [ ${#files[@]} -eq 0 ]; then
  say "no C++ file found to check in $ROOT"
  exit 1
fi
cd "$ROOT"
clang-format-14 --dry-run --Werror "${files[@]}"
