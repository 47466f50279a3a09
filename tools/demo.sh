#!/bin/bash
# make demo: builds, lays out the installed system in a fresh Wine prefix (build/demo/wineprefix),
# starts the HID service with the simulated headset plugged, then the launcher with its settings page,
# and shows one OSD popup of each kind. With $DISPLAY it runs there and waits until the launcher is
# closed; without one it runs on Xvfb and saves screenshots to build/demo/.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
unset MAKEFLAGS MFLAGS MAKELEVEL
jobs=$(nproc)

step() { echo; echo "== $*"; }
fail() { echo "make demo: FAILED at: $*" >&2; exit 1; }

step "set-up"
tools/setup.sh || fail "installing packages"

step "build the Windows tree (build/win)"
mkdir -p build
cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Debug >build/configure-win.log 2>&1 \
  || { cat build/configure-win.log; fail "configuring the Windows tree"; }
cmake --build build/win -j "$jobs" >build/demo-build.log 2>&1 || { tail -40 build/demo-build.log; fail "building the Windows tree"; }

step "a fresh Wine prefix (build/demo/wineprefix)"
headless=1
[ -n "${DISPLAY:-}" ] && headless=0
rm -rf build/demo
mkdir -p build/demo
export KALVOR_WINEPREFIX="$root/build/demo/wineprefix"
source tools/wine-env.sh || fail "starting Wine"
trap stop_wine_env EXIT

demotool="$root/build/win/tools/wintest/demotool.exe"
wine_path() { echo "Z:$1" | sed 's|/|\\|g'; }
# Waits (at most 30 s) until the store records the headset as plugged.
wait_plugged() {
  local i
  for i in $(seq 1 300); do
    iconv -f UTF-16 -t UTF-8 "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/"KALVOR QEV SYSTEM"/"VELMARO PRO"/config.ini 2>/dev/null | grep -q '^Plug=1' && return 0
    sleep 0.1
  done
  return 1
}
shot() {
  "$WINELOADER" "$demotool" shot "$(wine_path "$root/build/demo/$1.png")" && echo "demo: saved build/demo/$1.png"
}

# The button face of Windows' default colours (Wine's own is lighter): the loading dialog's picture has it
# as background, which the dialog's colour key takes away.
"$WINELOADER" reg add 'HKCU\Control Panel\Colors' /v ButtonFace /d "240 240 240" /f >/dev/null 2>&1 \
  || fail "setting the button face colour"

step "install the system, headset registered"
# Not --plugged: the service records the plug itself after its first run's default files (the stock
# profile pictures among them), as on a person's machine.
tools/install/install.sh || fail "laying out the installed system"
launcher_dir="$WINEPREFIX/drive_c/Program Files/KALVOR QEV SYSTEM"
device_dir="$launcher_dir/VELMARO PRO"

step "start the HID service with the simulated headset"
# Without KALVOR_STANDIN_DIR the simulated headset is plugged from the start.
unset KALVOR_STANDIN_DIR
(cd "$device_dir" && exec "$WINELOADER" "VELMARO RAVIVA.exe" </dev/null >/dev/null 2>&1) &
"$WINELOADER" "$demotool" wait "KalvorVELMARO RAVIva" 30000 || fail "the HID service window did not appear"
wait_plugged || fail "the HID service did not record the headset as plugged"
echo "demo: the HID service runs"

step "start the launcher"
(cd "$launcher_dir" && exec "$WINELOADER" Hubvane.exe </dev/null >/dev/null 2>&1) &
launcher=$!
"$WINELOADER" "$demotool" wait "KALVOR QEV SYSTEM" 30000 || fail "the launcher window did not appear"
# Give the page a moment to paint before the picture is taken.
sleep 3
shot launcher

step "the settings page's audio view"
# Mouse input at skin controls: demotool finds each rectangle in the installed skin files.
skins="$device_dir/skins"
main_ini=$(wine_path "$skins/skin_main.ini")
audio_ini=$(wine_path "$skins/skin_steeings.ini")
mouse() { "$WINELOADER" "$demotool" "$@" || fail "demotool $*"; }
# Let the page repaint what the input changed before the picture is taken.
page_shot() { sleep 1; shot "$1"; }
mouse click "$main_ini" BUTTONPOS 11          # the audio tab
mouse hover "$main_ini" BUTTONPOS 32          # the pointer off the audio controls
page_shot page-audio
mouse click "$audio_ini" BUTTONPOS 11         # EQ preset 5
mouse hover "$main_ini" BUTTONPOS 32
page_shot page-preset
mouse click "$audio_ini" BUTTONPOS 19         # the manual EQ
# Band 3's thumb of preset 5's curve sits 180 pixels down its slider; up by 120 pixels: more gain.
mouse drag "$audio_ini" SLIDERS 3 12 180 0 -120
mouse hover "$main_ini" BUTTONPOS 32
page_shot page-manual
mouse click "$audio_ini" BUTTONPOS 2          # surround off
mouse click "$audio_ini" BUTTONPOS 3          # noise cancellation on
mouse click "$audio_ini" BUTTONPOS 6          # monitor mute off: the monitor is heard
mouse hover "$main_ini" BUTTONPOS 32
page_shot page-switches
mouse hover "$audio_ini" BUTTONPOS 14         # the pointer over EQ preset 8
page_shot page-hover
mouse press "$audio_ini" BUTTONPOS 9          # EQ preset 3 held down
page_shot page-pressed
mouse release
mouse click "$main_ini" BUTTONPOS 12          # the lighting tab
color_ini=$(wine_path "$skins/skin_color.ini")
mouse click "$color_ini" BUTTONPOS 5          # lighting state 5: five fields, 40 pixels to the right
# The skin rectangle of field 4 is where field 3 sits once shifted.
mouse click "$color_ini" COLORBUTTONPOS2 4    # colour field 3 selected
mouse click "$color_ini" COLORBUTTONPOS 2     # preset colour 2 into it
mouse hover "$main_ini" BUTTONPOS 32
page_shot lighting
# The single-key dialog: a function number dropped on key slot 0, left Ctrl and A pressed and released
# as real input (the hook library's low-level hook sees them), then Escape.
"$WINELOADER" "$demotool" postchild "KALVOR QEV SYSTEM" "KALVOR_VELMARO PRO_Configuare" 0x590 82 0 \
  || fail "posting the key drop to the page"
"$WINELOADER" "$demotool" wait "KALVOR_SingleKey_Dlg" 10000 || fail "the single-key dialog did not appear"
sleep 1
mouse keys 0xA2 0x41
page_shot keyassign
mouse keys 0x1B

step "the profile manager"
manage_ini=$(wine_path "$skins/skin_manageModeProfile.ini")
# The manager's controls lie in its own window's client area.
manager() { mouse in ManageProfile "$@"; }
mouse click "$main_ini" BUTTONPOS 78          # the profile manager
"$WINELOADER" "$demotool" wait ManageProfile 20000 || fail "the profile manager did not open"
sleep 1
manager drag "$manage_ini" BUTTONINFO 13 100 90 0 0   # a click on the first profile's cell: selected
manager click "$manage_ini" BUTTONINFO 7      # copied: "Profile 1-copy"
manager click "$manage_ini" BUTTONINFO 7      # copied again: "Profile 1-copy1"
manager hover "$manage_ini" BUTTONINFO 5      # the pointer over the import button
page_shot manager
manager click "$manage_ini" BUTTONINFO 1      # closed

step "apply with the loading dialog"
# The shot waits for the dialog, which lives from the apply until the service has applied the profile.
"$WINELOADER" "$demotool" shot "$(wine_path "$root/build/demo/loading.png")" DLGLoading 20000 &
loading_shot=$!
mouse click "$main_ini" BUTTONPOS 3           # apply
wait "$loading_shot" && echo "demo: saved build/demo/loading.png" || fail "no loading dialog during the apply"

step "OSD popups"
(cd "$device_dir" && exec "$WINELOADER" OSD.exe </dev/null >/dev/null 2>&1) &
if "$WINELOADER" "$demotool" wait "WOZ_BRENZAX_OSD" 20000; then
  trigger="$root/build/win/osd/OsdTrigger.exe"
  # type [value] name: media keys, volume, mute, unmute, resolution setting, a profile, a stage, a value.
  while read -r type value name; do
    if [ "$value" = "-" ]; then
      "$WINELOADER" "$trigger" "$type"
    else
      "$WINELOADER" "$trigger" "$type" "$value"
    fi && shot "osd-$name"
  done <<'LIST'
1 - play-pause
4 37 volume
6 - mute
7 - unmute
9 - resolution-setting
10 - profile-1
22 - resolution-stage-1
28 1600 resolution-x
LIST
else
  echo "demo: the OSD window did not appear; no popups shown" >&2
fi

step "update progress window"
# The service's update progress window on the installed device folder's skin at 0, 60 and 100 %.
for percent in 0 60 100; do
  "$WINELOADER" "$root/build/win/pelkohid_win8/UpdateProgressHost.exe" "$(wine_path "$device_dir")" "$percent" \
    "$(wine_path "$root/build/demo/update-progress-$percent.png")" \
    && echo "demo: saved build/demo/update-progress-$percent.png" || fail "the update progress window at $percent %"
done

step "the driver on the simulated headset (k4210tool)"
tools/demo-driver.sh || fail "the driver demo"

if [ $headless -eq 1 ]; then
  step "summary"
  echo "make demo: screenshots in build/demo/:"
  ls -1 build/demo/*.png | sed 's|^|  |'
  exit 0
fi

step "running on $DISPLAY: close the launcher to end the demo"
wait "$launcher"
echo "make demo: done"
