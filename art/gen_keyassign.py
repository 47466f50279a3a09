#!/usr/bin/env python3
# Generates the key-assignment dialogs' art into art/setting/skins/:
#   "skin_singlekey.ini" - one picture set for two dialogs: the single-key dialog ([BUTTONINFO]: OK,
#             Cancel, the key display) and the number dialog ([BUTTONPOS]: OK, Cancel, the number field,
#             two labels); OK and Cancel sit at the same place in both, so one Main suits both layouts;
#   "skin_LuanchProgram.ini" - the launch-program dialog, its picture box drawn at its fixed place;
#   the dialogs' BMP masks, and the stock pictures of "res_region\" that the launch dialog offers.
# Run it through art/generate.sh. Deterministic.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402
import gen_hubvane as H  # noqa: E402
import gen_setting as S  # noqa: E402
from PIL import Image  # noqa: E402

SKINS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "setting", "skins")
W, H_ = 400, 230
HEADER_H = 36
RADIUS = 10

# Items: name, x, y, width, height, text. OK and Cancel carry their captions in the pictures (the
# single-key and number dialogs draw no text on them); the launch dialog draws its items' texts.
OK = ("OK", 84, 178, 116, 36, "OK")
CANCEL = ("CANCEL", 220, 178, 116, 36, "Cancel")
SINGLEKEY_INFO = {"1": OK, "2": CANCEL, "3": ("KEY", 40, 112, 320, 46, "")}
SINGLEKEY_POS = {
    "1": OK,
    "2": CANCEL,
    "3": ("NUMBER", 160, 124, 80, 22, ""),
    "4": ("MESSAGE", 24, 50, 352, 24, ""),
    "5": ("SECOND", 24, 78, 352, 22, ""),
}
BUTTONSTRING = {"1": "Enter the number:"}
LAUNCH_INFO = {
    "1": OK,
    "2": CANCEL,
    "4": ("PROGRAM", 90, 46, 150, 26, "Program..."),
    "5": ("CLEAR", 250, 46, 90, 26, "Clear"),
    "6": ("PICTURE", 90, 78, 150, 26, "Picture..."),
    "7": ("PATH", 12, 116, 376, 24, ""),
}
PICTURE_BOX = (12, 43, 71, 102)  # the dialog's fixed picture box, right and bottom inclusive
# Stock pictures for the picture box: name, accent, motif.
REGION_PICTURES = [
    ("game_red.bmp", A.RED, "ring"),
    ("game_orange.bmp", (236, 122, 34), "bolt"),
    ("game_blue.bmp", (46, 150, 230), "cross"),
]


def base(title):
    sh = A.Shapes(W, H_)
    img = A.vgradient((W, H_), (30, 32, 38), (13, 14, 17)).convert("RGBA")
    A.paint(img, (255, 255, 255), H.carbon((W, H_), 6, 6))
    A.paint(img, A.vgradient((W, H_), (44, 47, 55), (24, 26, 31), 0, HEADER_H),
            sh.polygon([(0, 0), (W, 0), (W, HEADER_H), (0, HEADER_H)]))
    A.paint(img, A.hgradient((W, H_), A.RED_DARK, A.RED_HI, 0, W),
            sh.polygon([(0, HEADER_H - 2), (W, HEADER_H - 2), (W, HEADER_H), (0, HEADER_H)]))
    H.emblem(img, sh, 12, 6, 22)
    A.paint(img, A.TEXT, sh.text((W / 2.0, HEADER_H / 2.0), title, "bold", 15, "mm"))
    A.paint(img, (86, 92, 104), A.subtract(A.Shapes(W, H_).rrect((0, 0, W, H_), RADIUS),
                                           A.Shapes(W, H_).rrect((1, 1, W - 1, H_ - 1), RADIUS - 1)))
    return img, sh


def well(img, sh, box):
    """A sunken dark field with a thin red edge (the key display, the picture box, the path)."""
    x0, y0, x1, y1 = box
    A.paint(img, A.RED_DARK, sh.rrect((x0, y0, x1, y1), 5))
    A.paint(img, A.vgradient(img.size, (12, 13, 16), (22, 24, 28), y0, y1), sh.rrect((x0 + 1, y0 + 1, x1 - 1, y1 - 1), 4))


def captioned_buttons(img, sh, state):
    for name, x, y, bw, bh, text in (OK, CANCEL):
        if state == "disable":
            S.disabled_button(img, sh, x, y, bw, bh)
            colour = (120, 124, 134)
        else:
            look = {"main": "normal", "down": "down", "over": "over"}[state]
            (S.grey_button if text == "Cancel" else H.warn_button)(img, sh, x, y, bw, bh, look)
            colour = A.TEXT if look != "down" else (220, 200, 202)
        A.paint(img, colour, sh.text((x + bw / 2.0, y + bh / 2.0 + 1), text, "bold", 14, "mm"))


def plain_button(img, sh, item, state):
    _, x, y, bw, bh, _ = item
    if state == "disable":
        S.disabled_button(img, sh, x, y, bw, bh)
    else:
        S.grey_button(img, sh, x, y, bw, bh, {"main": "normal", "down": "down", "over": "over"}[state])


def finish(img):
    shape = S.rounded_shape(W, H_, RADIUS)
    rgb = img.convert("RGB").point(lambda v: min(v, 254))
    return Image.composite(rgb, Image.new("RGB", rgb.size, (255, 255, 255)), shape)


def singlekey_set():
    out = []
    for state in ("main", "down", "over", "disable"):
        img, sh = base("KEY ASSIGNMENT")
        x, y, bw, bh = SINGLEKEY_INFO["3"][1:5]
        well(img, sh, (x, y, x + bw, y + bh))
        captioned_buttons(img, sh, state)
        out.append(finish(img))
    return out


def launch_set():
    out = []
    for state in ("main", "down", "over", "disable"):
        img, sh = base("LAUNCH PROGRAM")
        l, t, r, b = PICTURE_BOX
        well(img, sh, (l - 1, t - 1, r + 2, b + 2))
        A.paint(img, A.TEXT_FAINT, sh.text(((l + r) / 2.0, (t + b) / 2.0), "IMG", "bold", 12, "mm"))
        x, y, bw, bh = LAUNCH_INFO["7"][1:5]
        well(img, sh, (x, y, x + bw, y + bh))
        for key in ("4", "5", "6"):
            plain_button(img, sh, LAUNCH_INFO[key], state)
        captioned_buttons(img, sh, state)
        out.append(finish(img))
    return out


def region_picture(accent, motif):
    w = h = 64
    sh = A.Shapes(w, h)
    img = A.vgradient((w, h), (34, 37, 44), (12, 13, 16)).convert("RGBA")
    c = w / 2.0
    if motif == "ring":
        A.paint(img, accent, A.subtract(sh.circle(c, c, 24), sh.circle(c, c, 16)))
    elif motif == "bolt":
        A.paint(img, accent, sh.polygon([(c + 6, 8), (c - 14, c + 4), (c, c + 4), (c - 6, h - 8), (c + 14, c - 4),
                                         (c, c - 4)]))
    else:
        A.paint(img, accent, A.union(sh.line([(14, 14), (w - 14, h - 14)], 8), sh.line([(w - 14, 14), (14, h - 14)], 8)))
    return img.convert("RGB")


def mask():
    inside = S.rounded_shape(W, H_, RADIUS)
    return Image.composite(Image.new("RGB", inside.size, (0, 0, 0)), Image.new("RGB", inside.size, (255, 255, 255)),
                           inside)


def item_lines(items):
    return ["%s=%s,%d,%d,%d,%d,%s,FALSE" % ((key,) + items[key]) for key in sorted(items)]


def ini(prefix, sections):
    lines = ["[Screen]", "Mask=%s_mask.bmp" % prefix]
    for key, state in (("Main", "main"), ("Down", "down"), ("Over", "over")):
        lines.append("%s=%s_%s.png" % (key, prefix, state))
    for key in ("Disabled", "Disable"):
        lines.append("%s=%s_disable.png" % (key, prefix))
    for name, rows in sections:
        lines += ["", "[%s]" % name] + rows
    return "\r\n".join(lines) + "\r\n"


def write_ini(name, text):
    with open(os.path.join(SKINS, name), "w", encoding="ascii", newline="") as f:
        f.write(text)


def main():
    os.makedirs(SKINS, exist_ok=True)
    for prefix, pictures in (("singlekey", singlekey_set()), ("launch", launch_set())):
        A.save_bmp(mask(), os.path.join(SKINS, "%s_mask.bmp" % prefix))
        for pic, state in zip(pictures, ("main", "down", "over", "disable")):
            pic.save(os.path.join(SKINS, "%s_%s.png" % (prefix, state)), "PNG", optimize=True)
    write_ini("skin_singlekey.ini",
              ini("singlekey", [("BUTTONINFO", item_lines(SINGLEKEY_INFO)), ("BUTTONPOS", item_lines(SINGLEKEY_POS)),
                                ("BUTTONSTRING", ["%s=%s" % kv for kv in sorted(BUTTONSTRING.items())])]))
    write_ini("skin_LuanchProgram.ini", ini("launch", [("BUTTONINFO", item_lines(LAUNCH_INFO))]))
    region = os.path.join(SKINS, "res_region")
    os.makedirs(region, exist_ok=True)
    for name, accent, motif in REGION_PICTURES:
        A.save_bmp(region_picture(accent, motif), os.path.join(region, name))


if __name__ == "__main__":
    main()
