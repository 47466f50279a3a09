# Sourced by the test and demo scripts: the build's Wine prefix and one Xvfb for the run.
# Sets WINEPREFIX, WINEDEBUG, DISPLAY (when none is given, or always with WINE_FORCE_XVFB=1) and stop_wine_env.
root=${root:?}
# The demo passes its own fresh prefix in KALVOR_WINEPREFIX.
export WINEPREFIX="${KALVOR_WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG=-all
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
# No Mono or Gecko: the system uses neither, and their installers would ask a person.
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=""
start_xvfb() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  [ -s "$fdfile" ] || { echo "wine-env: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
  echo "wine-env: Xvfb on $DISPLAY"
}

if [ -z "${DISPLAY:-}" ] || [ "${WINE_FORCE_XVFB:-0}" = 1 ]; then
  start_xvfb
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-env: creating the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$WINELOADER" wineboot -i >/dev/null 2>&1 || true
  "$WINESERVER" -w
fi
# One persistent wineserver for the run, so each program starts quickly.
"$WINESERVER" -p >/dev/null 2>&1 || true
# Start Wine's own background processes now, away from the caller's pipes: started by the first test
# program they would inherit its output and keep ctest waiting on it.
"$WINELOADER" wineboot </dev/null >/dev/null 2>&1 || true

# With no window manager (our Xvfb, and every test run), Wine would wait for one on each top-level
# window it destroys; unmanaged windows go at once. On a person's desktop the demo keeps the default.
if [ -n "$xvfb_pid" ] || [ "${KALVOR_TEST_RUN:-0}" = 1 ]; then
  "$WINELOADER" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
fi

stop_wine_env() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
