# SPDX-License-Identifier: MIT
# What the scripts behind ./run share: where things are, the packages, the Windows architectures,
# a display and a Wine prefix, and the one EXIT trap. Sourced, never run; each script that sources
# it runs under `set -euo pipefail` as its own process, so that a failing step stops it.

# STATION_DEBUG=1 traces every script, each line with its file and line number.
if [ "${STATION_DEBUG:-}" = 1 ]; then
  PS4='+ ${BASH_SOURCE[0]##*/}:${LINENO}: '
  set -x
fi

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
HERE=$ROOT/tools/run
BUILD=$ROOT/build
JOBS=$(nproc 2>/dev/null || echo 2)
PACKAGES=(cmake make g++ googletest libgtest-dev libgmock-dev
          g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev g++-mingw-w64-i686-posix mingw-w64-i686-dev
          g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32
          wine wine64 wine32:i386 fonts-wine xvfb x11-utils imagemagick
          clang libclang-rt-14-dev clang-format-14 zip unzip perl libxxhash-dev
          osslsigncode openssl gnupg minisign)

say() { printf '== %s\n' "$*" >&2; }

# The script's one EXIT trap runs what was handed to on_exit, the last first, whatever the script
# ends with; nothing else sets a trap, so no cleanup is lost to another one set later.
EXIT_HOOKS=()
on_exit() {  # command [arguments...]
  EXIT_HOOKS+=("$(printf '%q ' "$@")")
}
run_exit_hooks() {
  local status=$? i
  for ((i = ${#EXIT_HOOKS[@]} - 1; i >= 0; i--)); do eval "${EXIT_HOOKS[i]}" || true; done
  exit "$status"
}
trap run_exit_hooks EXIT

# The Windows architectures, one row each: name | mingw-w64 triple | build folder under build/ |
# the other architecture, whose logger stand-in this one's tests also start (a 32-bit program
# beside a 64-bit logger, and the reverse).
ARCH_TABLE=(
  "x64|x86_64-w64-mingw32|windows|x86"
  "x86|i686-w64-mingw32|windows-x86|x64"
)
WINDOWS_ARCHS=()
for _row in "${ARCH_TABLE[@]}"; do WINDOWS_ARCHS+=("${_row%%|*}"); done
unset _row

# Prints one field of the architecture's row: its mingw-w64 triple, its build folder, the peer
# architecture, or a toolchain file (in SOURCE, default the tree): the tests' and tools'
# (posix-thread compilers) or the programs' (win32-thread compilers, no thread library).
arch_field() {  # arch triple|dir|peer|toolchain|programs-toolchain [source]
  local row name triple dir peer
  for row in "${ARCH_TABLE[@]}"; do
    IFS='|' read -r name triple dir peer <<<"$row"
    [ "$name" = "$1" ] || continue
    case "$2" in
      triple) echo "$triple" ;;
      dir) echo "$BUILD/$dir" ;;
      peer) echo "$peer" ;;
      toolchain) echo "${3:-$ROOT}/cmake/mingw-w64-${triple%%-*}.cmake" ;;
      programs-toolchain) echo "${3:-$ROOT}/cmake/mingw-w64-${triple%%-*}-programs.cmake" ;;
      *) echo "arch_field: no field $2" >&2; return 2 ;;
    esac
    return 0
  done
  echo "unknown architecture: $1" >&2
  return 2
}

ensure_packages() {  # [more packages...]
  local missing=() p
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  # 32-bit Wine comes from Debian's i386 packages.
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
     ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386 || return
  fi
  $sudo apt-get update -qq || return
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

configure_and_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$JOBS"
}

# --- a display and Wine ----------------------------------------------------------------------
# Both return rather than exit on failure: test.sh runs them as stages, which report a failure and
# go on to the summary (and inside an `if`, errexit does not stop a function).

# A display for Wine: the one there is, else a new Xvfb that ends with the script.
ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n i
  command -v Xvfb >/dev/null || { echo "no display, and no Xvfb to start one" >&2; return 1; }
  for n in $(seq 90 120); do
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then continue; fi
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    local xvfb=$!
    export DISPLAY=":$n"
    for i in $(seq 1 100); do
      if xdpyinfo >/dev/null 2>&1; then
        on_exit stop_process "$xvfb"
        return 0
      fi
      kill -0 "$xvfb" 2>/dev/null || break  # it ended: that display was taken after all
      sleep 0.1
    done
    kill "$xvfb" 2>/dev/null || true
  done
  echo "could not start Xvfb" >&2
  return 1
}

# Which Wine this is: its version and the Debian packages that make it up. A prefix made by one
# Wine may not start under another (a prefix made before wine32 was added fails with "could not
# load kernel32.dll"), so a prefix is used only by the Wine that made it.
wine_identity() {
  wine --version 2>/dev/null || true
  dpkg-query -W -f='${Package}:${Architecture} ${Version} ${Status}\n' 'wine*' 'libwine*' 2>/dev/null |
    grep ' installed$' | sort || true
}

# What ensure_wine_prefix puts into a new prefix, by version: a prefix made by an older setup is
# made again. 2: Wine's own fonts.
PREFIX_SETUP=2
# Wine's own fonts (fonts-wine). Debian's Wine 8 does not look for them where the package puts
# them, so without a copy in the prefix "MS Sans Serif" falls to DejaVu Sans, wider than the
# real one, and the caption boxes clip their words; Marlett draws the caption buttons.
WINE_FONTS=/usr/share/wine/fonts

# The project's own Wine prefix (default build/wineprefix), quiet, without crash dialogs, with
# Wine's fonts.
ensure_wine_prefix() {  # [prefix]
  export WINEPREFIX=${1:-$BUILD/wineprefix}
  # Only the project's own prefixes are stopped at the end; a station's logger may run in the
  # user's.
  on_exit stop_wineserver "$WINEPREFIX"
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEARCH=win64
  local ready=$WINEPREFIX/.station-ready identity
  identity=$(wine_identity
             printf 'prefix setup %s\n' "$PREFIX_SETUP"
             dpkg-query -W -f='${Package} ${Version}\n' fonts-wine 2>/dev/null || true)
  if [ ! -f "$ready" ] || [ "$(cat "$ready")" != "$identity" ]; then
    say "preparing Wine prefix $WINEPREFIX"
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || return
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 ||
      return
    wineserver -w
    cp "$WINE_FONTS"/*.fon "$WINE_FONTS"/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" || return
    printf '%s\n' "$identity" >"$ready"
  fi
}

stop_process() {  # pid
  kill "$1" 2>/dev/null || true
}

stop_wineserver() {  # prefix
  WINEPREFIX=$1 wineserver -k 2>/dev/null || true
}
