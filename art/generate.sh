#!/bin/bash
# Regenerates every checked-in picture and skin file under art/ from its generator, then checks
# the result. Needs Python 3 with PIL (Debian: python3-pil) and the DejaVu fonts
# (fonts-dejavu-core); run as root on Debian, it installs them when missing.
# Usage: art/generate.sh            (from anywhere)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Debian's interpreter carries python3-pil; another python3 first on PATH may not.
py=/usr/bin/python3
[ -x "$py" ] || py="$(command -v python3)"

if ! "$py" -c 'import PIL' 2>/dev/null || [ ! -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ]; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
        echo "art: installing python3-pil and fonts-dejavu-core"
        apt-get install -y -q python3-pil fonts-dejavu-core >/dev/null || {
            apt-get update -q >/dev/null && apt-get install -y -q python3-pil fonts-dejavu-core >/dev/null; }
    else
        echo "art: needs python3-pil and fonts-dejavu-core (apt-get install python3-pil fonts-dejavu-core)" >&2
        exit 1
    fi
fi

echo "art: launcher skin -> $here/hubvane"
"$py" "$here/gen_hubvane.py"
echo "art: OSD pictures -> $here/osd"
"$py" "$here/gen_osd.py"
echo "art: settings library pictures -> $here/setting"
"$py" "$here/gen_setting.py"
echo "art: key-assignment dialogs -> $here/setting/skins"
"$py" "$here/gen_keyassign.py"
echo "art: settings page skin -> $here/setting/skins"
"$py" "$here/gen_page.py"
echo "art: HID service update bar -> $here/setting/skins"
"$py" "$here/gen_service.py"
echo "art: icon -> $here/icons"
"$py" "$here/gen_icons.py"
"$py" "$here/check_art.py"
echo "art: done (look at them with: $py $here/contact_sheet.py /tmp/art-sheets)"
