#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a built release's programs claim of themselves, read from the zips in DIST: the header
# (Vista's subsystem 6.0, terminal-server aware, NX and ASLR; on x86 NO_SEH, and no code that
# registers an exception handler, which would make that a lie), the imports
# (tests/e2e/check_imports.cmake), and a version resource whose numbers and strings are the
# zip's, whose flags mark a build of uncommitted changes and whose Commit is BUILDINFO.txt's; and
# SHA256SUMS, which must cover every file of the release but RELEASE.txt, which names them all.
#   release_check.sh DIST
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

[ $# -eq 1 ] || { echo "usage: release_check.sh DIST" >&2; exit 2; }
dist=$1
work=$(mktemp -d)
on_exit rm -rf "$work"
failures=0
fail() { say "$*"; failures=$((failures + 1)); }

# A header field as objdump prints it, and the names of the DllCharacteristics flags it lists.
header_field() { sed -n "s/^$2[[:space:]]*//p" <<<"$1" | head -n 1; }
dll_flags() { sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p' <<<"$1" | awk 'NF == 1 { print $1 }'; }

# The file version of the resource's VS_FIXEDFILEINFO, as 1.0.0.190, and its FILEFLAGS.
file_version() {  # program
  perl -e '
    local $/; open my $f, "<:raw", $ARGV[0] or die; my $b = <$f>;
    my $at = index($b, pack("V", 0xFEEF04BD)); die "no version resource\n" if $at < 0;
    my ($ms, $ls, $flags) = unpack("x8 V V x8 x4 V", substr($b, $at, 32));
    printf "%d.%d.%d.%d flags 0x%x\n", $ms >> 16, $ms & 0xffff, $ls >> 16, $ls & 0xffff, $flags;' "$1"
}

# Whether the program holds TEXT as a UTF-16 string, as its version resource's strings are.
holds_wide_text() {  # program text
  perl -e 'local $/; open my $f, "<:raw", $ARGV[0] or die; my $b = <$f>;
           my $w = join "", map { $_ . "\0" } split //, $ARGV[1];
           exit(index($b, "$w\0\0") < 0)' "$1" "$2"
}

commit=$(sed -n 's/^commit \([0-9a-f]*\)$/\1/p' "$dist/BUILDINFO.txt")
for zip in "$dist"/Vantic-Ostrel-*.zip; do
  name=$(basename "$zip" .zip)
  arch=${name##*-}
  number=${name#Vantic-Ostrel-}
  number=${number%-"$arch"}
  unzip -q "$zip" -d "$work/$arch"
  for program in vantic ostrel; do
    exe=$work/$arch/$name/$program.exe
    what="$arch $program.exe"
    header=$(objdump -p "$exe")
    [ "$(header_field "$header" MajorSubsystemVersion).$(header_field "$header" MinorSubsystemVersion)" = 6.0 ] ||
      fail "$what: subsystem version $(header_field "$header" MajorSubsystemVersion).$(header_field "$header" MinorSubsystemVersion), not 6.0"
    flags=$(dll_flags "$header")
    wanted=(TERMINAL_SERVICE_AWARE NX_COMPAT DYNAMIC_BASE)
    case $arch in
      x64) wanted+=(HIGH_ENTROPY_VA) ;;
      x86) wanted+=(NO_SEH) ;;
    esac
    for flag in "${wanted[@]}"; do
      grep -qx "$flag" <<<"$flags" || fail "$what: DllCharacteristics lack $flag (has: $(echo $flags))"
    done
    # On x86 a handler is registered by linking a frame into the chain at fs:[0]; NO_SEH holds
    # only while no code touches it (the runtime reads the stack's bounds at fs:[4] and fs:[8]).
    # fs:[0] itself, by any instruction; through a register (a zeroed one), only by the moves,
    # pushes and pops that link a frame: a linear disassembly also decodes data bytes such as
    # 64 1a 00 as "sbb %fs:(%eax),%al", which no compiler writes.
    if [ "$arch" = x86 ] &&
       objdump -d "$exe" |
       grep -E '%fs:0x0([^0-9a-fx]|$)|'$'\t''(mov|push|pop)[lw]? .*%fs:(0x0)?\(' >"$work/seh.txt"; then
      fail "$what: claims NO_SEH but reaches the exception chain at fs:[0]: $(head -n 3 "$work/seh.txt")"
    fi
    # The numbers and the strings agree with the zip's name; a build of uncommitted changes is
    # marked VS_FF_PRIVATEBUILD (8); the commit is BUILDINFO.txt's.
    # Windows' own DLLs alone, and none of the functions a one-thread program has no use for.
    cmake -DOBJDUMP="$(arch_field "$arch" triple)-objdump" -DPROGRAM="$exe" \
      -P "$ROOT/tests/e2e/check_imports.cmake" >"$work/imports.txt" 2>&1 ||
      fail "$what: $(grep -v '^--' "$work/imports.txt" | tr -s ' \n' ' ')"
    got=$(file_version "$exe")
    flags=0x0
    [ "$number" = "${number%-dirty}" ] || flags=0x8
    [ "$got" = "${number%-dirty} flags $flags" ] ||
      fail "$what: file version and flags $got in a zip named $number"
    holds_wide_text "$exe" "$number" || fail "$what: its version strings are not $number"
    [ -n "$commit" ] && holds_wide_text "$exe" "$commit" ||
      fail "$what: its Commit is not BUILDINFO.txt's \"$commit\""
  done
  head -n 1 "$dist/BUILDINFO.txt" | grep -qx "Vantic and Ostrel $number" ||
    fail "BUILDINFO.txt names $(head -n 1 "$dist/BUILDINFO.txt"), the zip $number"
done
# SHA256SUMS holds every file the release wrote, but itself, its signatures and RELEASE.txt, the
# release page's text, which names them.
listed=$(sed 's/^[0-9a-f]*  //' "$dist/SHA256SUMS")
present=$(cd "$dist" && find . -type f ! -name 'SHA256SUMS*' ! -name RELEASE.txt | sed 's|^\./||' | LC_ALL=C sort)
[ "$listed" = "$present" ] ||
  fail "SHA256SUMS lists $(echo $listed), the release holds $(echo $present)"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold"
# The release page's text names each zip and fills in all it holds.
for zip in "$dist"/Vantic-Ostrel-*.zip; do
  grep -qF "$(basename "$zip")" "$dist/RELEASE.txt" || fail "RELEASE.txt does not name $(basename "$zip")"
done
if grep -o '@[A-Z0-9_]*@' "$dist/RELEASE.txt"; then fail "RELEASE.txt holds a name left unfilled"; fi
[ "$failures" -eq 0 ] || exit 1
say "the release's programs: subsystem 6.0, terminal-server aware, x86 without SEH, Windows' own" \
    "imports alone, versions agree"
