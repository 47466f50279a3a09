#!/bin/bash
# The settings page's start-up time (not a test): in a fresh Wine prefix (build/bench-page/wineprefix) with
# the installed system and the HID service running on the simulated headset, the time from starting the
# launcher until the page's art shows on screen at a few probe points of the audio view's background
# (the logo, labels, panel edges: pixels no control changes). One cold run (the first launcher start in
# the prefix), then ten warm runs; prints each, the median and the maximum of the warm runs, in ms.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
unset MAKEFLAGS MFLAGS MAKELEVEL
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
fail() { echo "bench_page: FAILED at: $*" >&2; exit 1; }

echo "== build the Windows tree (build/win)"
mkdir -p build
cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Debug \
  >build/configure-win.log 2>&1 || { cat build/configure-win.log; fail "configuring the Windows tree"; }
cmake --build build/win -j "$jobs" >build/bench-page-build.log 2>&1 \
  || { tail -40 build/bench-page-build.log; fail "building the Windows tree"; }

echo "== a fresh Wine prefix (build/bench-page/wineprefix)"
rm -rf build/bench-page
mkdir -p build/bench-page
export KALVOR_WINEPREFIX="$root/build/bench-page/wineprefix"
WINE_FORCE_XVFB=1 source tools/wine-env.sh || fail "starting Wine"
trap stop_wine_env EXIT
demotool="$root/build/win/tools/wintest/demotool.exe"
wine_path() { echo "Z:$1" | sed 's|/|\\|g'; }

echo "== install the system and start the HID service, which records the headset as plugged"
tools/install/install.sh >build/bench-page/install.log 2>&1 || { cat build/bench-page/install.log; fail "installing"; }
launcher_dir="$WINEPREFIX/drive_c/Program Files/KALVOR QEV SYSTEM"
device_dir="$launcher_dir/VELMARO PRO"
unset KALVOR_STANDIN_DIR
(cd "$device_dir" && exec "$WINELOADER" "VELMARO RAVIVA.exe" </dev/null >/dev/null 2>&1) &
"$WINELOADER" "$demotool" wait "KalvorVELMARO RAVIva" 30000 || fail "the HID service window did not appear"
for i in $(seq 1 300); do
  iconv -f UTF-16 -t UTF-8 "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/"KALVOR QEV SYSTEM"/"VELMARO PRO"/config.ini 2>/dev/null | grep -q '^Plug=1' && break
  sleep 0.1
done

art=$(wine_path "$root/art/setting/skins/audio_main.png")
probes=(65,20 155,20 650,35 425,95 875,200 245,290 155,350 365,395)
run() {
  "$WINELOADER" "$demotool" startup "$(wine_path "$launcher_dir/Hubvane.exe")" "$(wine_path "$launcher_dir")" \
    "$art" 30000 "${probes[@]}" | tr -d '\r'
}

echo "== runs (ms from the launcher's start until the page shows)"
cold=$(run) && [ -n "$cold" ] || fail "the cold run"
echo "cold: $cold"
warm=()
for i in $(seq 1 10); do
  t=$(run) && [ -n "$t" ] || fail "warm run $i"
  echo "warm $i: $t"
  warm+=("$t")
done
sorted=($(printf '%s\n' "${warm[@]}" | sort -n))
median=$(( (sorted[4] + sorted[5]) / 2 ))
echo "== summary"
echo "bench_page: cold ${cold} ms; warm median ${median} ms, maximum ${sorted[9]} ms (10 runs)"
