#!/usr/bin/env python3
# Generates the launcher's skin: the three XML skin files and every picture they name, into
# art/hubvane/ laid out as the launcher's folder (skins\ for the window mask and background,
# FrameSkins\Warn\ for the warning dialog). Run it through art/generate.sh (or
# "python3 art/gen_hubvane.py" from the repository root); it needs Python 3 with PIL (Debian
# package python3-pil) and the DejaVu fonts (fonts-dejavu-core). The output is fully
# deterministic: no randomness, no time stamps; rerunning it rewrites identical files.
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hubvane")

# Main window: the settings page sits at the window's origin and covers it, so the page's own
# pictures use this size and this outline.
MAIN_W, MAIN_H = 1000, 650
# Corner cuts (45 degrees), in pixels: top-left, top-right, bottom-right, bottom-left.
CUTS = (30, 12, 30, 12)
HEADER_H = 64
SIDEBAR_W = 210
FOOTER_Y = 610

MASK_FILE = "hubvane_mask.bmp"
MAIN_FILE = "hubvane_main.jpg"

# Warning dialog, style 0 (no device to show).
WARN_W, WARN_H = 420, 230
WARN_FILES = ("warn0_normal.bmp", "warn0_over.bmp", "warn0_down.bmp")
WARN_HEADER_H = 44
# Button descriptions: name, x, y, width, height, tooltip, check flag.
WARN_BUTTONS = [
    ("BUTTON_OK", "OK", 84, 176, 116, 36, "OK"),
    ("BUTTON_CANCEL", "CANCEL", 220, 176, 116, 36, "Cancel"),
    ("BUTTON_OK_2", "OK2", 84, 176, 116, 36, "OK"),
    ("BUTTON_CANCEL_2", "CANCEL2", 220, 176, 116, 36, "Cancel"),
    ("BUTTON_OK_3", "OK3", 152, 176, 116, 36, "OK"),
    ("TEXT_TITLE", "TITLE", 70, 8, 280, 28, "Warning"),
]
WARN_CAPTIONS = {
    "BUTTON_OK": "OK",
    "BUTTON_CANCEL": "Cancel",
    "BUTTON_OK_2": "OK",
    "BUTTON_CANCEL_2": "Cancel",
    "BUTTON_OK_3": "OK",
    "TEXT_TITLE": "WARNING",
}
WARN_HEADLINE = "No device found"
WARN_MESSAGE = "Connect the headset to a USB port, then start KALVOR QEV SYSTEM again."

# Picture buttons' text font (strings.xml GLOBAL): a face every Windows and Wine has.
BUTTON_FONT = "Tahoma"
BUTTON_FONT_SIZE = 16


def outline_points(w, h, cuts):
    tl, tr, br, bl = cuts
    r, b = w - 1, h - 1
    return [(tl, 0), (r - tr, 0), (r, tr), (r, b - br), (r - br, b), (bl, b), (0, b - bl), (0, tl)]


def shape_mask(w, h, cuts):
    """Hard-edged (1 bit) shape: the window region is binary, so its pictures are too."""
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).polygon(outline_points(w, h, cuts), fill=255)
    return m


def carbon(size, step=6, alpha=7):
    """Fine diagonal weave used as texture on dark surfaces."""
    w, h = size
    m = Image.new("L", size, 0)
    d = ImageDraw.Draw(m)
    for k in range(-h, w, step):
        d.line((k, 0, k + h, h), fill=alpha)
    for k in range(0, w + h, step * 2):
        d.line((k, 0, k - h, h), fill=alpha // 2)
    return m


def emblem(img, sh, x, y, s):
    """Hexagon with a chevron: the system's mark, s pixels tall."""
    import math
    cx, cy, r = x + s / 2.0, y + s / 2.0, s / 2.0
    hexa = [(cx + r * math.cos(math.radians(90 + 60 * i)), cy + r * math.sin(math.radians(90 + 60 * i)))
            for i in range(6)]
    t = max(1.4, s * 0.094)
    inner = [(cx + (r - t) * math.cos(math.radians(90 + 60 * i)),
              cy + (r - t) * math.sin(math.radians(90 + 60 * i))) for i in range(6)]
    ring = A.subtract(sh.polygon(hexa), sh.polygon(inner))
    A.paint(img, A.vgradient(img.size, A.RED_HI, A.RED_DARK, int(y), int(y + s)), ring)
    u = s / 36.0
    chev = [(cx - 9 * u, cy - 10 * u), (cx - 2 * u, cy - 10 * u), (cx + 8 * u, cy), (cx - 2 * u, cy + 10 * u),
            (cx - 9 * u, cy + 10 * u), (cx + 1 * u, cy)]
    A.paint(img, A.TEXT, sh.polygon(chev))
    A.paint(img, A.RED, sh.polygon([(cx + 4 * u, cy - 10 * u), (cx + 9 * u, cy - 10 * u),
                                    (cx + 9 * u, cy - 5 * u)]))


def headset_art(img, sh, cx, cy, s):
    """Line drawing of a headset with a microphone boom, for the empty page area."""
    u = s / 100.0
    band_out = (cx - 52 * u, cy - 60 * u, cx + 52 * u, cy + 44 * u)
    band = sh.arc(band_out, 180, 360, 7 * u)
    band_in = sh.arc((cx - 44 * u, cy - 50 * u, cx + 44 * u, cy + 36 * u), 195, 345, 2.2 * u)
    cups = A.union(sh.rrect((cx - 66 * u, cy - 14 * u, cx - 40 * u, cy + 40 * u), 11 * u),
                   sh.rrect((cx + 40 * u, cy - 14 * u, cx + 66 * u, cy + 40 * u), 11 * u))
    pads = A.union(sh.rrect((cx - 60 * u, cy - 8 * u, cx - 46 * u, cy + 34 * u), 6 * u),
                   sh.rrect((cx + 46 * u, cy - 8 * u, cx + 60 * u, cy + 34 * u), 6 * u))
    boom = sh.line([(cx - 54 * u, cy + 36 * u), (cx - 48 * u, cy + 58 * u), (cx - 22 * u, cy + 66 * u)], 3.4 * u)
    mic = sh.circle(cx - 18 * u, cy + 66 * u, 5 * u)
    body = A.union(band, cups, boom, mic)
    glow = A.blur(A.union(cups, mic), 14 * u)
    A.paint(img, A.RED, glow, 0.35)
    A.paint(img, A.vgradient(img.size, (70, 75, 86), (38, 41, 48), int(cy - 60 * u), int(cy + 66 * u)), body)
    A.paint(img, A.RED, pads, 0.85)
    A.paint(img, (92, 98, 110), band_in, 0.6)


def main_background():
    w, h = MAIN_W, MAIN_H
    sh = A.Shapes(w, h)
    img = A.vgradient((w, h), A.BG_TOP, A.BG_BOTTOM).convert("RGBA")
    A.paint(img, (255, 255, 255), carbon((w, h)))
    # Soft red light from the top right of the page area.
    A.paint(img, A.RED_DEEP, A.blur(sh.ellipse((560, -260, 1260, 300)), 80), 0.55)

    # Sidebar.
    A.paint(img, A.vgradient((w, h), (22, 24, 29), (14, 15, 18)), sh.polygon(
        [(0, HEADER_H), (SIDEBAR_W, HEADER_H), (SIDEBAR_W, FOOTER_Y), (0, FOOTER_Y)]))
    A.paint(img, A.EDGE, sh.polygon([(SIDEBAR_W, HEADER_H), (SIDEBAR_W + 1, HEADER_H),
                                     (SIDEBAR_W + 1, FOOTER_Y), (SIDEBAR_W, FOOTER_Y)]), 0.8)
    # Profile picture frame of the page (197 x 135 at 5, 155) as a recessed well.
    A.paint(img, (8, 9, 11), sh.rrect((3, 153, 204, 292), 4))
    A.paint(img, A.EDGE, A.subtract(sh.rrect((3, 153, 204, 292), 4), sh.rrect((4, 154, 203, 291), 3)))
    A.paint(img, A.TEXT_FAINT, sh.text((103.5, 128), "PROFILE", "condbold", 12, "mm", spacing=2))
    A.paint(img, A.RED, sh.rrect((70, 138, 137, 141), 1.5))

    # Header.
    A.paint(img, A.vgradient((w, h), (38, 41, 48), (20, 22, 26), 0, HEADER_H),
            sh.polygon([(0, 0), (w, 0), (w, HEADER_H), (0, HEADER_H)]))
    A.paint(img, (255, 255, 255), A.intersect(carbon((w, h), 5, 10),
                                              sh.polygon([(0, 0), (w, 0), (w, HEADER_H), (0, HEADER_H)])))
    # Red slanted plate behind the mark.
    A.paint(img, A.hgradient((w, h), A.RED_DARK, A.RED_DEEP, 0, 380),
            sh.polygon([(0, 0), (372, 0), (346, HEADER_H - 18), (0, HEADER_H - 18)]), 0.55)
    A.paint(img, A.RED, sh.polygon([(0, HEADER_H - 18), (346, HEADER_H - 18), (344, HEADER_H - 16),
                                    (0, HEADER_H - 16)]), 0.9)
    emblem(img, sh, 34, 6, 34)
    A.paint(img, A.TEXT, sh.text((80, 23), "KALVOR", "bold", 19, "lm", spacing=2))
    kx = 80 + A.text_width("KALVOR", "bold", 19, 2) + 9
    A.paint(img, A.RED_HI, sh.text((kx, 23), "QEV SYSTEM", "cond", 19, "lm", spacing=2))
    # Header bottom: red line with a glow.
    line = sh.polygon([(0, HEADER_H - 2), (w, HEADER_H - 2), (w, HEADER_H), (0, HEADER_H)])
    A.paint(img, A.RED, A.blur(line, 4), 0.8)
    A.paint(img, A.hgradient((w, h), A.RED_HI, A.RED_DARK, 0, w), line)
    # Grip ticks at the right of the mark's plate.
    for i in range(5):
        x = 388 + i * 9
        A.paint(img, (64, 68, 78), sh.polygon([(x, 12), (x + 5, 12), (x - 3, 28), (x - 8, 28)]))

    # Page area: faint grid and the headset drawing.
    grid = Image.new("L", (w, h), 0)
    gd = ImageDraw.Draw(grid)
    for x in range(SIDEBAR_W + 40, w, 40):
        gd.line((x, HEADER_H + 1, x, FOOTER_Y - 1), fill=10)
    for y in range(HEADER_H + 40, FOOTER_Y, 40):
        gd.line((SIDEBAR_W + 2, y, w, y), fill=10)
    A.paint(img, (255, 255, 255), grid)
    headset_art(img, sh, (SIDEBAR_W + w) / 2.0, 320, 190)
    A.paint(img, A.TEXT_FAINT, sh.text(((SIDEBAR_W + w) / 2.0, 500), "VIRTUAL SURROUND  \u00b7  EQUALIZER  \u00b7  LIGHTING",
                                       "condbold", 13, "mm", spacing=2))

    # Footer.
    A.paint(img, A.vgradient((w, h), (18, 19, 23), (10, 11, 13), FOOTER_Y, h),
            sh.polygon([(0, FOOTER_Y), (w, FOOTER_Y), (w, h), (0, h)]))
    A.paint(img, A.EDGE, sh.polygon([(0, FOOTER_Y), (w, FOOTER_Y), (w, FOOTER_Y + 1), (0, FOOTER_Y + 1)]))
    A.paint(img, A.RED, sh.polygon([(SIDEBAR_W + 2, FOOTER_Y), (SIDEBAR_W + 120, FOOTER_Y),
                                    (SIDEBAR_W + 114, FOOTER_Y + 3), (SIDEBAR_W + 8, FOOTER_Y + 3)]))

    # Edge: a thin light line inside the outline, red at the two large cuts.
    pts = outline_points(w, h, CUTS)
    outer = A.Shapes(w, h).polygon([(x + 0.5, y + 0.5) for x, y in pts])
    inset = [(CUTS[0] + 1, 1), (w - 2 - CUTS[1], 1), (w - 2, CUTS[1] + 1), (w - 2, h - 2 - CUTS[2]),
             (w - 2 - CUTS[2], h - 2), (CUTS[3] + 1, h - 2), (1, h - 2 - CUTS[3]), (1, CUTS[0] + 1)]
    inner = sh.polygon([(x + 0.5, y + 0.5) for x, y in inset])
    A.paint(img, (84, 90, 102), A.subtract(outer, inner))
    tl = sh.line([(1.5, CUTS[0] + 12), (1.5, CUTS[0] + 1.5), (CUTS[0] + 1.5, 1.5), (CUTS[0] + 60, 1.5)], 2.5)
    br = sh.line([(w - 2.5, h - CUTS[2] - 12), (w - 2.5, h - CUTS[2] - 2.5), (w - CUTS[2] - 2.5, h - 2.5),
                  (w - CUTS[2] - 60, h - 2.5)], 2.5)
    A.paint(img, A.RED, A.union(tl, br))

    rgb = img.convert("RGB")
    # Outside the shape: pure white, inside never pure white, as in the mask.
    inside = shape_mask(w, h, CUTS)
    rgb = rgb.point(lambda v: min(v, 254))
    return Image.composite(rgb, Image.new("RGB", (w, h), (255, 255, 255)), inside)


def main_mask():
    inside = shape_mask(MAIN_W, MAIN_H, CUTS)
    return Image.composite(Image.new("RGB", inside.size, (0, 0, 0)),
                           Image.new("RGB", inside.size, (255, 255, 255)), inside)


def wrap(text, kind, size, width):
    lines, cur = [], ""
    for word in text.split():
        trial = (cur + " " + word).strip()
        if A.text_width(trial, kind, size) <= width or not cur:
            cur = trial
        else:
            lines.append(cur)
            cur = word
    if cur:
        lines.append(cur)
    return lines


def warn_button(img, sh, x, y, bw, bh, state):
    box = (x, y, x + bw, y + bh)
    if state == "over":
        A.paint(img, A.RED, A.blur(sh.rrect(box, 6), 6), 0.7)
        top, bottom, edge = (232, 48, 60), (150, 18, 30), A.RED_HI
    elif state == "down":
        top, bottom, edge = (88, 8, 16), (128, 14, 24), A.RED
    else:
        top, bottom, edge = (170, 22, 34), (104, 10, 20), (206, 40, 52)
    A.paint(img, edge, sh.rrect(box, 6))
    A.paint(img, A.vgradient(img.size, top, bottom, y, y + bh), sh.rrect((x + 1, y + 1, x + bw - 1, y + bh - 1), 5))
    if state == "down":
        A.paint(img, (0, 0, 0), A.subtract(sh.rrect((x + 1, y + 1, x + bw - 1, y + bh - 1), 5),
                                           sh.rrect((x + 1, y + 4, x + bw - 1, y + bh - 1), 5)), 0.45)
    else:
        A.paint(img, (255, 255, 255), A.subtract(sh.rrect((x + 1, y + 1, x + bw - 1, y + bh - 1), 5),
                                                 sh.rrect((x + 1, y + 2, x + bw - 1, y + bh - 1), 5)), 0.25)


def warning_pictures():
    w, h = WARN_W, WARN_H
    sh = A.Shapes(w, h)
    base = A.vgradient((w, h), (30, 32, 38), (13, 14, 17)).convert("RGBA")
    A.paint(base, (255, 255, 255), carbon((w, h), 6, 6))
    A.paint(base, A.RED_DEEP, A.blur(sh.ellipse((-80, 40, 200, 240)), 40), 0.5)
    # Header with the title label's place (the label draws the title text).
    A.paint(base, A.vgradient((w, h), (44, 47, 55), (24, 26, 31), 0, WARN_HEADER_H),
            sh.polygon([(0, 0), (w, 0), (w, WARN_HEADER_H), (0, WARN_HEADER_H)]))
    hl = sh.polygon([(0, WARN_HEADER_H - 2), (w, WARN_HEADER_H - 2), (w, WARN_HEADER_H), (0, WARN_HEADER_H)])
    A.paint(base, A.RED, A.blur(hl, 3), 0.7)
    A.paint(base, A.hgradient((w, h), A.RED_DARK, A.RED_HI, 0, w // 2), hl)
    A.paint(base, A.hgradient((w, h), A.RED_HI, A.RED_DARK, w // 2, w),
            sh.polygon([(w // 2, WARN_HEADER_H - 2), (w, WARN_HEADER_H - 2), (w, WARN_HEADER_H),
                        (w // 2, WARN_HEADER_H)]))
    emblem(base, sh, 14, 9, 26)
    for i in range(4):
        x = w - 52 + i * 8
        A.paint(base, (70, 74, 84), sh.polygon([(x, 17), (x + 4, 17), (x + 1, 27), (x - 3, 27)]))

    # Warning sign.
    tri = [(60, 66), (92, 122), (28, 122)]
    A.paint(base, A.RED, A.blur(sh.polygon(tri), 8), 0.6)
    A.paint(base, A.vgradient((w, h), A.RED_HI, A.RED_DARK, 66, 122), sh.line(tri + [tri[0]], 7))
    A.paint(base, A.vgradient((w, h), A.RED_HI, A.RED_DARK, 66, 122), sh.polygon(tri))
    A.paint(base, A.TEXT, A.union(sh.rrect((56.5, 84, 63.5, 108), 3.5), sh.circle(60, 115, 4)))

    # The message.
    A.paint(base, A.TEXT, sh.text((112, 70), WARN_HEADLINE, "bold", 18, "lt"))
    y = 100
    for ln in wrap(WARN_MESSAGE, "sans", 13, w - 112 - 22):
        A.paint(base, (190, 195, 204), sh.text((112, y), ln, "sans", 13, "lt"))
        y += 19
    sep = sh.polygon([(22, 160), (w - 22, 160), (w - 22, 161), (22, 161)])
    A.paint(base, A.hgradient((w, h), (30, 32, 38), (70, 75, 86), 22, w // 2), sep)
    # Frame.
    frame = A.subtract(sh.polygon([(0, 0), (w, 0), (w, h), (0, h)]),
                       sh.polygon([(1, 1), (w - 1, 1), (w - 1, h - 1), (1, h - 1)]))
    A.paint(base, (86, 92, 104), frame)
    corner = sh.line([(1.5, h - 30), (1.5, h - 1.5), (40, h - 1.5)], 2.5)
    A.paint(base, A.RED, A.union(corner, sh.line([(w - 1.5, 30), (w - 1.5, WARN_HEADER_H)], 2.5)))

    ok = [b for b in WARN_BUTTONS if b[0] == "BUTTON_OK_3"][0]
    pics = []
    x, y, bw, bh = ok[2:6]
    for state in ("normal", "over", "down"):
        img = base.copy()
        warn_button(img, sh, x, y, bw, bh, state)
        img = img.convert("RGB")
        if pics:
            # Only the button's own rectangle is ever cut from the state pictures: keep the
            # rest identical to the normal picture.
            keep = pics[0].copy()
            keep.paste(img.crop((x, y, x + bw, y + bh)), (x, y))
            img = keep
        pics.append(img)
    return pics


def write_text(path, text):
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text)


def xml_files():
    skins = (
        '<?xml version="1.0" encoding="utf-8"?>\n'
        "<BASE>\n"
        "\t<BK_MASK>%s</BK_MASK>\n"
        "\t<BK_MAIN>%s</BK_MAIN>\n"
        "</BASE>\n"
        "<DEBUG>\n"
        "\t<DEBUG>0</DEBUG>\n"
        "\t<DEBUG_NAME></DEBUG_NAME>\n"
        "</DEBUG>\n"
        "<WARN_0>\n"
        "\t<MAIN_NORMAL>%s</MAIN_NORMAL>\n"
        "\t<MAIN_OVER>%s</MAIN_OVER>\n"
        "\t<MAIN_DOWN>%s</MAIN_DOWN>\n"
        "</WARN_0>\n" % ((MASK_FILE, MAIN_FILE) + WARN_FILES))
    buttons = '<?xml version="1.0" encoding="utf-8"?>\n<WARN_DLG>\n'
    for key, name, x, y, bw, bh, tip in WARN_BUTTONS:
        buttons += "\t<%s>%s,%d,%d,%d,%d,%s,FALSE</%s>\n" % (key, name, x, y, bw, bh, tip, key)
    buttons += "</WARN_DLG>\n"
    strings = ('<?xml version="1.0" encoding="utf-8"?>\n'
               "<GLOBAL>\n\t<FONT>%s</FONT>\n\t<SIZE>%d</SIZE>\n</GLOBAL>\n<WARN_DLG>\n"
               % (BUTTON_FONT, BUTTON_FONT_SIZE))
    for key, *_ in WARN_BUTTONS:
        strings += "\t<%s>%s</%s>\n" % (key, WARN_CAPTIONS[key], key)
    strings += "</WARN_DLG>\n"
    return skins, buttons, strings


def main():
    skins_dir = os.path.join(OUT, "skins")
    warn_dir = os.path.join(OUT, "FrameSkins", "Warn")
    os.makedirs(skins_dir, exist_ok=True)
    os.makedirs(warn_dir, exist_ok=True)
    A.save_bmp(main_mask(), os.path.join(skins_dir, MASK_FILE))
    main_background().save(os.path.join(skins_dir, MAIN_FILE), "JPEG", quality=93, subsampling=0)
    for pic, name in zip(warning_pictures(), WARN_FILES):
        A.save_bmp(pic, os.path.join(warn_dir, name))
    skins, buttons, strings = xml_files()
    write_text(os.path.join(OUT, "FrameSkins.xml"), skins)
    write_text(os.path.join(OUT, "FrameButtons.xml"), buttons)
    write_text(os.path.join(OUT, "strings.xml"), strings)


if __name__ == "__main__":
    main()
