#!/usr/bin/env python3
# Generates the HID service's update-bar skin into art/setting/skins/ (installed into the device folder's
# "skins\" with the settings library's art):
#   updatebar_Mask.BMP - window shape of the update progress window: black inside a rounded bar, pure
#                        white outside (24-bit BMP, lossless, since the region is cut by exact colour);
#   updatebar_n.jpg    - the empty bar (rail), whose size is the window's;
#   updatebar_o.jpg    - the lit bar drawn over the filled part;
#   string_Nimbrel.ini - the tray program's strings, "TRAY_STRING" key "3" the update caption (ASCII).
# Run it through art/generate.sh; needs Python 3 with PIL and the DejaVu fonts. Deterministic.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402
from PIL import Image, ImageDraw  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "setting", "skins")

# One size for the three pictures; the progress dialog (316 x 183 dialog units, at least 474 x 297
# pixels with an 8 pt dialog font) holds it.
BAR_W, BAR_H = 420, 40
RADIUS = 20
CAPTION = "Updating firmware, please wait..."


def bar_shape():
    """Hard-edged rounded bar (the window region is binary)."""
    m = Image.new("L", (BAR_W, BAR_H), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, BAR_W - 1, BAR_H - 1), radius=RADIUS, fill=255)
    return m


def mask():
    inside = bar_shape()
    return Image.composite(Image.new("RGB", inside.size, (0, 0, 0)), Image.new("RGB", inside.size, (255, 255, 255)),
                           inside)


def bar(lit):
    sh = A.Shapes(BAR_W, BAR_H)
    img = A.flatten(A.transparent(BAR_W, BAR_H), A.BG_BOTTOM).convert("RGBA")
    outer = sh.rrect((0, 0, BAR_W, BAR_H), RADIUS)
    inner = sh.rrect((3, 3, BAR_W - 3, BAR_H - 3), RADIUS - 3)
    A.paint(img, A.vgradient(img.size, A.EDGE, A.PANEL_BOTTOM), outer)
    if lit:
        A.paint(img, A.vgradient(img.size, A.RED_HI, A.RED_DARK), inner)
        gloss = sh.rrect((8, 5, BAR_W - 8, BAR_H // 2), (BAR_H // 2 - 5) // 2)
        A.paint(img, A.solid(img.size, (255, 255, 255)), gloss, 0.18)
    else:
        A.paint(img, A.vgradient(img.size, A.BG_BOTTOM, A.PANEL_TOP), inner)
    return img.convert("RGB")


def strings_ini():
    return "[TRAY_STRING]\r\n3=%s\r\n" % CAPTION


def main():
    os.makedirs(OUT, exist_ok=True)
    A.save_bmp(mask(), os.path.join(OUT, "updatebar_Mask.BMP"))
    bar(False).save(os.path.join(OUT, "updatebar_n.jpg"), "JPEG", quality=95, subsampling=0)
    bar(True).save(os.path.join(OUT, "updatebar_o.jpg"), "JPEG", quality=95, subsampling=0)
    with open(os.path.join(OUT, "string_Nimbrel.ini"), "w", encoding="ascii", newline="") as f:
        f.write(strings_ini())


if __name__ == "__main__":
    main()
