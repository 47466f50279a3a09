#!/bin/bash
# Lays out the installed system in the build's Wine prefix (build/wineprefix) with KalvorInstall.exe.
#
#   tools/install/install.sh [--root 'C:\Program Files\KALVOR QEV SYSTEM'] [--art <folder>]
#                            [--device-art <folder>] [--plugged]
#
# Defaults: the root above, the launcher art from art/hubvane/ and the device art from art/setting/
# when present, the Windows build tree build/win (which must be built). Uses an already set
# WINEPREFIX/DISPLAY when the caller sourced tools/wine-env.sh, else sets up the build's own.
# Exit code: that of KalvorInstall (0 done). The launcher then starts as
#   (cd "$WINEPREFIX/drive_c/Program Files/KALVOR QEV SYSTEM" && "$WINELOADER" Hubvane.exe)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
target='C:\Program Files\KALVOR QEV SYSTEM'
art="$root/art/hubvane"
device_art="$root/art/setting"
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --root) target="$2"; shift 2 ;;
    --art) art="$2"; shift 2 ;;
    --device-art) device_art="$2"; shift 2 ;;
    --plugged) extra+=(--plugged); shift ;;
    *) echo "install.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
exe="$root/build/win/tools/install/KalvorInstall.exe"
[ -f "$exe" ] || { echo "install.sh: $exe is not built" >&2; exit 1; }
if [ -z "${WINEPREFIX:-}" ]; then
  export root
  source "$root/tools/wine-env.sh"
  trap stop_wine_env EXIT
fi
[ -d "$art" ] && extra+=(--art "$art")
[ -d "$device_art" ] && extra+=(--device-art "$device_art")
"${WINELOADER:-wine}" "$exe" --root "$target" --build "$root/build/win" "${extra[@]}"
