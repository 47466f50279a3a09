#!/usr/bin/env python3
# Generates the programs' icon, art/icons/kalvor.ico (16, 24, 32, 48, 64 and 256 pixels, RGBA):
# the system's mark, a red hexagon with a chevron on a dark rounded tile. The launcher and the
# settings page use it as their icon resource. Run it through art/generate.sh (or
# "python3 art/gen_icons.py" from the repository root); it needs Python 3 with PIL (Debian
# package python3-pil). Deterministic.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402
import gen_hubvane as H  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")
SIZES = (16, 24, 32, 48, 64, 256)


def icon(n):
    img = A.transparent(n, n)
    sh = A.Shapes(n, n)
    r = max(2.0, n * 0.18)
    A.paint(img, A.vgradient((n, n), (46, 49, 58), (14, 15, 18)), sh.rrect((0, 0, n, n), r))
    A.paint(img, (90, 96, 110), A.subtract(sh.rrect((0, 0, n, n), r), sh.rrect((0.6, 0.6, n - 0.6, n - 0.6), r)), 0.8)
    m = n * 0.1
    H.emblem(img, sh, m, m, n - 2 * m)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    big = icon(256)
    # Each size drawn at its own resolution, not scaled down from the large one.
    frames = {n: icon(n) for n in SIZES}
    big.save(os.path.join(OUT, "kalvor.ico"), format="ICO", sizes=[(n, n) for n in SIZES],
             append_images=[frames[n] for n in SIZES if n != 256])


if __name__ == "__main__":
    main()
