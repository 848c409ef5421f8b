#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The main job: plays a short session at the station (tools/demo/demo_driver) under Wine, prints
# what the logger received, and takes the screenshot when the driver says the windows are ready.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

[ $# -eq 0 ] || { echo "usage: ./run demo" >&2; exit 2; }

DEMO_DESKTOP=Station
DEMO_DESKTOP_SIZE=1000x700

ensure_packages
"$HERE/build.sh" windows
ensure_display
ensure_wine_prefix
win=$BUILD/windows
out=$ROOT/out
mkdir -p "$out"
log=$out/demo.log
done=$out/screenshot.done
rm -f "$done"
: >"$log"
say "starting the logger stand-in, Vantic and Ostrel under Wine (display $DISPLAY)"
wine explorer "/desktop=$DEMO_DESKTOP,$DEMO_DESKTOP_SIZE" "$win/tools/demo/demo_driver.exe" \
  "$(winepath -w "$win/tools/standin/logger_standin.exe")" \
  "$(winepath -w "$win/programs/vantic/vantic.exe")" \
  "$(winepath -w "$win/programs/ostrel/ostrel.exe")" \
  "$(winepath -w "$done")" >"$log" 2>&1 &
driver=$!
for i in $(seq 1 1200); do
  grep -q 'ready for the screenshot' "$log" && break
  kill -0 "$driver" 2>/dev/null || break
  sleep 0.1
done
if ready=$(grep -m1 -o 'ready for the screenshot of [0-9]*x[0-9]*' "$log"); then
  desktop=$(xwininfo -name "$DEMO_DESKTOP - Wine desktop" | awk '/Window id:/ { print $4 }')
  # As much of the desktop, from its top left corner, as the driver says the windows take; in at
  # most 256 colours, which the classic look needs no more than.
  import -window "$desktop" -crop "${ready##* }+0+0" +repage -strip "PNG8:$out/demo.png" &&
    say "screenshot saved as out/demo.png"
fi
touch "$done"
status=0
wait "$driver" || status=$?
# Wine's desktop ends with 0 whatever the driver does; the driver's QUIT line says it went through.
grep -q '^QUIT: ' "$log" || status=1
{ tr -d '\r' <"$log" | grep -v 'ready for the screenshot'; } || true
rm -f "$done"
exit $status
