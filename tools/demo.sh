# Sourced by ./run: the demo of both programs against the logger stand-in.

cmd_demo() {
  ensure_packages
  build_windows
  ensure_display
  ensure_wine_prefix
  local win=$BUILD/windows
  local out=$ROOT/out
  mkdir -p "$out"
  rm -f "$out/screenshot.done"
  local log=$out/demo.log
  : >"$log"
  say "starting the logger stand-in, Vantic and Ostrel under Wine (display $DISPLAY)"
  wine "$win/tools/demo/demo_driver.exe" \
    "$(winepath -w "$win/tools/standin/logger_standin.exe")" \
    "$(winepath -w "$win/bridge/vantic.exe")" \
    "$(winepath -w "$win/console/ostrel.exe")" \
    "$(winepath -w "$out/screenshot.done")" >"$log" 2>&1 &
  local driver=$!
  local i
  for i in $(seq 1 1200); do
    grep -q 'ready for the screenshot' "$log" && break
    kill -0 "$driver" 2>/dev/null || break
    sleep 0.1
  done
  if grep -q 'ready for the screenshot' "$log"; then
    import -window root "$out/demo.png" && say "screenshot saved as out/demo.png"
  fi
  touch "$out/screenshot.done"
  local status=0
  wait "$driver" || status=$?
  tr -d '\r' <"$log" | grep -v 'ready for the screenshot'
  rm -f "$out/screenshot.done"
  return $status
}
