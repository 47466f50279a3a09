#!/usr/bin/env python3
# Generates the settings library's control and warning-dialog art into art/setting/:
#   skins/  - "skin_warn.ini" with the pictures of warning styles 0 to 9 (headline, message and
#             button captions drawn in, since the dialog draws no text of its own), the shape masks,
#             and the drop-down popup pictures "button_menu_n.jpg" and "button_menu_n3.jpg";
#   skins/Profie_Image/ - the four stock profile pictures "Link picture-1.jpg" to "-4.jpg"
#             (baseline JPEG, the page's 197 x 135 profile frame), copied on first run;
#   res/    - the library's bitmap resources of the drop-down list and the skinned scroll bar;
#   skins/  - "skin_manageModeProfile.ini" and "skin_newgameprofilemanage.ini" (the profile manager and its
#             picture dialog: PNG state pictures, BMP shape masks; the buttons draw their own captions),
#             the cards "res/130.bmp" and "res/130-1.bmp" and the lighting view's cursor "Forbidden.cur";
#   res/loading.gif - the loading dialog's animation (resource "GIF2", type "GIF");
#   pictures.txt - file, resource number, size and use of each resource bitmap.
# Run it through art/generate.sh (or "python3 art/gen_setting.py" from the repository root);
# it needs Python 3 with PIL (Debian package python3-pil) and the DejaVu fonts
# (fonts-dejavu-core). Deterministic: the only noise comes from a fixed seed.
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402
import gen_hubvane as H  # noqa: E402
from PIL import Image, ImageDraw  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "setting")
SEED = 4210

HEADER_H = 44
# The two shapes: "Mask" serves every style but 5, "Mask1" style 5; each style's pictures have its
# shape's size. Name: (file, width, height, corner radius).
SHAPES = {
    "Mask": ("warn_mask.bmp", 420, 230, 10),
    "Mask1": ("warn_mask1.bmp", 360, 250, 22),
}
# [BUTTONPOS] places: name, x, y, width, height, text, flag.
BUTTONPOS = {
    "1": ("OK", 84, 176, 116, 36, "OK"),
    "2": ("CANCEL", 220, 176, 116, 36, "Cancel"),
    "3": ("OK", 152, 176, 116, 36, "OK"),
    "4": ("LABEL", 70, 8, 280, 28, ""),
    "6": ("OK", 44, 196, 128, 36, "OK"),
    "7": ("CANCEL", 188, 196, 128, 36, "Cancel"),
}
# Per style: buttons ([BUTTONPOS] keys with captions), shape key, headline, message. The headline is
# drawn in the label's place ([BUTTONPOS] "4"), so every style's pictures differ there.
STYLES = {
    0: (("3",), "Mask", "Notice", "Press OK to continue."),
    1: (("1", "2"), "Mask", "Headset busy",
        "The headset could not take the request now. Press OK and try again in a moment."),
    2: (("1", "2"), "Mask", "Please confirm", "Do you want to continue?"),
    3: (("1", "2"), "Mask", "Delete", "Are you sure you want to delete this item? This cannot be undone."),
    4: (("1", "2"), "Mask", "Reset profile", "Are you sure you want to reset this Profile to its default settings?"),
    5: (("6", "7"), "Mask1", "Apply changes", "Send the changed settings to the headset now?"),
    6: (("3",), "Mask", "Headset not connected",
        "Connect the headset to a USB port, then start KALVOR QEV SYSTEM again."),
    7: (("3",), "Mask", "Information", "The operation has finished."),
    8: (("3",), "Mask", "Name not accepted",
        "The name is empty or another profile already has it. Please choose a different name."),
    9: (("1", "2"), "Mask", "Save changes", "This profile has changes that are not saved. Save them now?"),
}
CAPTIONS = {"1": "OK", "2": "Cancel", "3": "OK", "6": "OK", "7": "Cancel"}
WARNSTRING = {
    "3": "The headset could not take the request now.",
    "10": "The headset is not connected.",
}

# Drop-down popups: width is the popup's width (the page's drop-down buttons); height covers six
# 16-pixel rows and the 2-pixel frame.
MENU_PICTURES = {"button_menu_n.jpg": (197, 98), "button_menu_n3.jpg": (180, 98)}

LIST_BG = (24, 26, 31)

# Stock profile pictures: the page's profile frame size; per picture its motif and accent.
PROFILE_W, PROFILE_H = 197, 135
PROFILE_PICTURES = [
    ("Link picture-1.jpg", "headset", A.RED),
    ("Link picture-2.jpg", "waves", (236, 122, 34)),
    ("Link picture-3.jpg", "target", (46, 150, 230)),
    ("Link picture-4.jpg", "bolt", (120, 200, 70)),
]


def warn_files(style):
    return tuple("warn%d_%s.png" % (style, s) for s in ("main", "down", "over", "disable"))


def style_size(style):
    _, w, h, _ = SHAPES[STYLES[style][1]]
    return w, h


def rounded_shape(w, h, r):
    """Hard-edged rounded rectangle (the window region is binary)."""
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, w - 1, h - 1), radius=r, fill=255)
    return m


def warn_mask(key):
    _, w, h, r = SHAPES[key]
    inside = rounded_shape(w, h, r)
    return Image.composite(Image.new("RGB", inside.size, (0, 0, 0)), Image.new("RGB", inside.size, (255, 255, 255)),
                           inside)


def warn_base(style, headline, message, confirm):
    w, h = style_size(style)
    radius = SHAPES[STYLES[style][1]][3]
    button_y = min(BUTTONPOS[k][2] for k in STYLES[style][0])
    sh = A.Shapes(w, h)
    img = A.vgradient((w, h), (30, 32, 38), (13, 14, 17)).convert("RGBA")
    A.paint(img, (255, 255, 255), H.carbon((w, h), 6, 6))
    A.paint(img, A.RED_DEEP, A.blur(sh.ellipse((-80, 40, 200, 240)), 40), 0.5)
    A.paint(img, A.vgradient((w, h), (44, 47, 55), (24, 26, 31), 0, HEADER_H),
            sh.polygon([(0, 0), (w, 0), (w, HEADER_H), (0, HEADER_H)]))
    hl = sh.polygon([(0, HEADER_H - 2), (w, HEADER_H - 2), (w, HEADER_H), (0, HEADER_H)])
    A.paint(img, A.RED, A.blur(hl, 3), 0.7)
    A.paint(img, A.hgradient((w, h), A.RED_DARK, A.RED_HI, 0, w // 2), hl)
    A.paint(img, A.hgradient((w, h), A.RED_HI, A.RED_DARK, w // 2, w),
            sh.polygon([(w // 2, HEADER_H - 2), (w, HEADER_H - 2), (w, HEADER_H), (w // 2, HEADER_H)]))
    H.emblem(img, sh, 14, 9, 26)
    _, lx, ly, lw, lh, _ = BUTTONPOS["4"]
    for i in range(4):
        x = w - 52 + i * 8
        if x - 3 >= lx + lw:
            A.paint(img, (70, 74, 84), sh.polygon([(x, 17), (x + 4, 17), (x + 1, 27), (x - 3, 27)]))
    A.paint(img, A.TEXT, sh.text((lx + lw / 2.0, ly + lh / 2.0), headline, "bold", 17, "mm"))
    # Sign: a question mark in a circle for confirmations, a warning triangle otherwise.
    if confirm:
        c = sh.circle(60, 96, 30)
        A.paint(img, A.RED, A.blur(c, 8), 0.5)
        A.paint(img, A.vgradient((w, h), A.RED_HI, A.RED_DARK, 66, 126), c)
        q = H_glyph(sh, "?", 60, 96, 38)
        A.paint(img, A.TEXT, q)
    else:
        tri = [(60, 66), (92, 122), (28, 122)]
        A.paint(img, A.RED, A.blur(sh.polygon(tri), 8), 0.6)
        A.paint(img, A.vgradient((w, h), A.RED_HI, A.RED_DARK, 66, 122), sh.line(tri + [tri[0]], 7))
        A.paint(img, A.vgradient((w, h), A.RED_HI, A.RED_DARK, 66, 122), sh.polygon(tri))
        A.paint(img, A.TEXT, A.union(sh.rrect((56.5, 84, 63.5, 108), 3.5), sh.circle(60, 115, 4)))
    lines = H.wrap(message, "sans", 14, w - 112 - 22) if message else []
    y = 74
    for ln in lines[:4]:
        A.paint(img, (200, 204, 212), sh.text((112, y), ln, "sans", 14, "lt"))
        y += 21
    sep_y = button_y - 14
    sep = sh.polygon([(22, sep_y), (w - 22, sep_y), (w - 22, sep_y + 1), (22, sep_y + 1)])
    A.paint(img, A.hgradient((w, h), (30, 32, 38), (70, 75, 86), 22, w // 2), sep)
    shape = rounded_shape(w, h, radius)
    A.paint(img, (86, 92, 104), A.subtract(A.Shapes(w, h).rrect((0, 0, w, h), radius),
                                           A.Shapes(w, h).rrect((1, 1, w - 1, h - 1), radius - 1)))
    return img, shape


def H_glyph(sh, s, cx, cy, size):
    f = A.font("bold", size * A.SS)
    l, t, r, b = f.getbbox(s, anchor="ls")
    return sh.text((cx - (l + r) / 2.0 / A.SS, cy - (t + b) / 2.0 / A.SS), s, "bold", size, "ls")


def caption(img, sh, key, color):
    _, x, y, bw, bh, _ = BUTTONPOS[key]
    A.paint(img, color, sh.text((x + bw / 2.0, y + bh / 2.0 + 1), CAPTIONS[key], "bold", 14, "mm"))


def disabled_button(img, sh, x, y, bw, bh):
    box = (x, y, x + bw, y + bh)
    A.paint(img, (70, 74, 84), sh.rrect(box, 6))
    A.paint(img, A.vgradient(img.size, (52, 55, 62), (38, 40, 46), y, y + bh),
            sh.rrect((x + 1, y + 1, x + bw - 1, y + bh - 1), 5))


def warning_set(style):
    keys, _, headline, message = STYLES[style]
    base, shape = warn_base(style, headline, message, len(keys) == 2)
    sh = A.Shapes(*style_size(style))
    out = []
    for state in ("main", "down", "over", "disable"):
        img = base.copy()
        for key in keys:
            _, x, y, bw, bh, _ = BUTTONPOS[key]
            secondary = CAPTIONS[key] == "Cancel"
            if state == "disable":
                disabled_button(img, sh, x, y, bw, bh)
                caption(img, sh, key, (120, 124, 134))
                continue
            look = {"main": "normal", "down": "down", "over": "over"}[state]
            if secondary:
                grey_button(img, sh, x, y, bw, bh, look)
            else:
                H.warn_button(img, sh, x, y, bw, bh, look)
            caption(img, sh, key, A.TEXT if look != "down" else (220, 200, 202))
        rgb = img.convert("RGB").point(lambda v: min(v, 254))
        rgb = Image.composite(rgb, Image.new("RGB", rgb.size, (255, 255, 255)), shape)
        if out:
            # Only the buttons' rectangles are ever cut from the state pictures.
            keep = out[0].copy()
            for key in keys:
                _, x, y, bw, bh, _ = BUTTONPOS[key]
                keep.paste(rgb.crop((x, y, x + bw, y + bh)), (x, y))
            rgb = keep
        out.append(rgb)
    return out


def profile_picture(motif, accent):
    w, h = PROFILE_W, PROFILE_H
    sh = A.Shapes(w, h)
    img = A.vgradient((w, h), (34, 37, 44), (12, 13, 16)).convert("RGBA")
    A.paint(img, (255, 255, 255), H.carbon((w, h), 6, 6))
    dark = A.lerp(accent, (0, 0, 0), 0.55)
    A.paint(img, accent, A.blur(sh.ellipse((w * 0.18, h * 0.05, w * 0.82, h * 0.95)), 30), 0.35)
    cx, cy = w / 2.0, h / 2.0
    if motif == "headset":
        H.headset_art(img, sh, cx, cy - 10, 82)
    elif motif == "waves":
        for i, amp in enumerate((30, 20, 11)):
            pts = [(x, cy + amp * math.sin((x - 10) / 24.0 + i)) for x in range(10, w - 9, 3)]
            A.paint(img, A.lerp(accent, A.TEXT, 0.3 * i), sh.line(pts, 4 - i))
    elif motif == "target":
        for r, t in ((48, 5), (32, 4), (16, 4)):
            A.paint(img, accent if r != 32 else (150, 156, 166), A.subtract(sh.circle(cx, cy, r), sh.circle(cx, cy, r - t)))
        A.paint(img, A.TEXT, A.union(sh.line([(cx - 60, cy), (cx - 22, cy)], 2), sh.line([(cx + 22, cy), (cx + 60, cy)], 2),
                                     sh.line([(cx, cy - 60), (cx, cy - 22)], 2), sh.line([(cx, cy + 22), (cx, cy + 60)], 2)))
        A.paint(img, accent, sh.circle(cx, cy, 5))
    else:  # bolt
        bolt = [(cx + 10, cy - 52), (cx - 26, cy + 6), (cx - 2, cy + 6), (cx - 12, cy + 52), (cx + 26, cy - 8),
                (cx + 2, cy - 8)]
        A.paint(img, accent, A.blur(sh.polygon(bolt), 10), 0.6)
        A.paint(img, A.vgradient((w, h), A.lerp(accent, A.TEXT, 0.4), dark, int(cy - 52), int(cy + 52)), sh.polygon(bolt))
    A.paint(img, accent, sh.polygon([(0, h - 4), (w, h - 4), (w, h), (0, h)]))
    H.emblem(img, sh, 8, 8, 20)
    return img.convert("RGB")


def grey_button(img, sh, x, y, bw, bh, state):
    box = (x, y, x + bw, y + bh)
    if state == "over":
        A.paint(img, (150, 156, 170), A.blur(sh.rrect(box, 6), 5), 0.35)
        top, bottom, edge = (84, 89, 100), (56, 60, 68), (150, 156, 168)
    elif state == "down":
        top, bottom, edge = (34, 36, 42), (50, 53, 60), (96, 102, 114)
    else:
        top, bottom, edge = (64, 68, 78), (42, 45, 52), (100, 106, 118)
    A.paint(img, edge, sh.rrect(box, 6))
    A.paint(img, A.vgradient(img.size, top, bottom, y, y + bh), sh.rrect((x + 1, y + 1, x + bw - 1, y + bh - 1), 5))


def skin_warn_ini():
    lines = ["[Screen]"] + ["%s=%s" % (key, SHAPES[key][0]) for key in ("Mask", "Mask1")]
    for style in range(10):
        suffix = "" if style == 0 else str(style)
        for key, f in zip(("Main", "Down", "Over", "Disable"), warn_files(style)):
            lines.append("%s%s=%s" % (key, suffix, f))
    lines += ["", "[BUTTONPOS]"]
    for key in ("1", "2", "3", "4", "6", "7"):
        name, x, y, bw, bh, text = BUTTONPOS[key]
        lines.append("%s=%s,%d,%d,%d,%d,%s,FALSE" % (key, name, x, y, bw, bh, text))
    lines += ["", "[WARNSTRING]"]
    for key in ("3", "10"):
        lines.append("%s=%s" % (key, WARNSTRING[key]))
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------- list and scroll-bar bitmaps

def noise_pattern(w, h, base, amp, seed):
    rnd = random.Random(seed)
    img = Image.new("RGB", (w, h), base)
    px = img.load()
    for y in range(h):
        for x in range(w):
            d = rnd.randint(-amp, amp)
            px[x, y] = tuple(max(0, min(255, c + d)) for c in base)
    return img


def hatch(w, h, base, line, period):
    img = Image.new("RGB", (w, h), base)
    d = ImageDraw.Draw(img)
    for k in range(-h, w + h, period):
        d.line((k, h, k + h, 0), fill=line)
    return img


def on_key(img_rgba, key):
    return A.flatten(img_rgba, key)


def numbered_row_picture():
    w, h = 46, 16
    sh = A.Shapes(w, h)
    img = Image.new("RGBA", (w, h), LIST_BG + (255,))
    A.paint(img, A.RED, sh.polygon([(0, 2), (34, 2), (40, 8), (34, 14), (0, 14)]))
    A.paint(img, A.RED_DARK, sh.polygon([(0, 10), (37, 10), (34, 14), (0, 14)]), 0.6)
    A.paint(img, A.TEXT, sh.text((16, 8.5), "STEP", "condbold", 9, "mm", spacing=1))
    return img.convert("RGB")


def marker(down):
    w = h = 16
    sh = A.Shapes(w, h)
    img = A.transparent(w, h)
    if down:
        m = sh.polygon([(3, 5), (13, 5), (8, 12)])
        A.paint(img, A.RED_HI, m)
    else:
        m = sh.polygon([(3, 11), (13, 11), (8, 4)])
        A.paint(img, (200, 204, 212), m)
    return _keep_key(on_key(img, (0, 0, 0)), img, (0, 0, 0))


def event_picture(kind, size):
    w, h = size
    sh = A.Shapes(w, h)
    img = A.transparent(w, h)
    if kind == "key":
        A.paint(img, (58, 62, 72), sh.rrect((8, 1, 38, h - 1), 3))
        A.paint(img, (90, 96, 108), sh.rrect((9, 1, 37, h - 4), 3))
        A.paint(img, A.TEXT, sh.text((23, (h - 3) / 2.0), "KEY", "condbold", 9, "mm"))
    elif kind == "mouse":
        A.paint(img, (90, 96, 108), sh.rrect((17, 1, 29, h - 1), 6))
        A.paint(img, A.RED, sh.rrect((22, 3, 24, 7), 1))
        A.paint(img, (30, 32, 38), sh.polygon([(17, 7), (29, 7), (29, 8), (17, 8)]))
    elif kind == "delay":
        c = sh.circle(23, h / 2.0, 7.5)
        A.paint(img, A.RED, c)
        A.paint(img, (250, 250, 250), sh.circle(23, h / 2.0, 5.5))
        A.paint(img, (30, 32, 38), A.union(sh.line([(23, h / 2.0), (23, h / 2.0 - 4)], 1.4),
                                           sh.line([(23, h / 2.0), (26, h / 2.0 + 1)], 1.4)))
    else:  # move
        A.paint(img, (90, 96, 108), sh.line([(4, h / 2.0), (24, h / 2.0)], 2))
        A.paint(img, A.RED, sh.polygon([(20, h / 2.0 - 5), (26, h / 2.0), (20, h / 2.0 + 5)]))
    return _keep_key(on_key(img, (255, 255, 255)), img, (255, 255, 255))


def _keep_key(rgb, rgba, key):
    """Pixels the picture does not cover keep the key colour exactly; covered ones never equal it."""
    a = rgba.getchannel("A")
    solid = rgb.point(lambda v: min(v, 254)) if key == (255, 255, 255) else rgb.point(lambda v: max(v, 1))
    return Image.composite(solid, Image.new("RGB", rgb.size, key), a.point(lambda v: 255 if v > 24 else 0))


def scroll_skin():
    w, h = 22, 27
    img = Image.new("RGBA", (9 * w, 3 * h), (16, 17, 20, 255))
    for col in range(9):
        for row in range(3):
            cell = scroll_cell(col, row, w, h)
            img.alpha_composite(cell, (col * w, row * h))
    return img.convert("RGB")


def scroll_cell(col, row, w, h):
    vertical = col < 4
    kind = col % 4 if col < 8 else 4
    sh = A.Shapes(w, h)
    cell = Image.new("RGBA", (w, h), (16, 17, 20, 255))
    track = (20, 21, 25)
    if kind == 4:  # corner squares
        A.paint(cell, track, sh.polygon([(0, 0), (w, 0), (w, h), (0, h)]))
        return cell
    # Track background along the bar; uniform along the length so that tiling shows no seams.
    if vertical:
        A.paint(cell, A.hgradient((w, h), (14, 15, 18), (26, 28, 33), 0, w), sh.polygon([(0, 0), (w, 0), (w, h), (0, h)]))
        A.paint(cell, (40, 43, 50), sh.polygon([(0, 0), (1, 0), (1, h), (0, h)]))
    else:
        A.paint(cell, A.vgradient((w, h), (14, 15, 18), (26, 28, 33), 0, w), sh.polygon([(0, 0), (w, 0), (w, h), (0, h)]))
        A.paint(cell, (40, 43, 50), sh.polygon([(0, 0), (w, 0), (w, 1), (0, 1)]))
    if kind == 3:
        return cell
    if kind == 2:  # thumb: uniform along the length, lit across its thickness
        lit = {0: ((150, 18, 30), (206, 36, 50)), 1: ((196, 30, 44), (255, 84, 92)), 2: ((110, 12, 22), (160, 20, 32))}[row]
        if vertical:
            band = Image.new("L", (w, h), 0)
            band.paste(255, (5, 0, w - 5, h))
            A.paint(cell, A.hgradient((w, h), lit[0], lit[1], 5, w - 5), band)
            A.paint(cell, (255, 150, 156), A.intersect(band, _cols(w, h, 5, 6)), 0.5)
        else:
            band = Image.new("L", (w, h), 0)
            band.paste(255, (0, 5, w, w - 5))
            A.paint(cell, A.vgradient((w, h), lit[1], lit[0], 5, w - 5), band)
            A.paint(cell, (255, 150, 156), A.intersect(band, _rows(w, h, 5, 6)), 0.5)
        return cell
    # Arrows in the top w x w square: 0 up/left, 1 down/right; rows: normal, hot, pressed.
    bg = {0: (34, 36, 42), 1: (52, 55, 64), 2: (90, 12, 22)}[row]
    fg = {0: (190, 195, 204), 1: (255, 84, 92), 2: (255, 255, 255)}[row]
    A.paint(cell, (60, 64, 74), sh.rrect((1, 1, w - 1, w - 1), 3))
    A.paint(cell, bg, sh.rrect((2, 2, w - 2, w - 2), 2))
    c = w / 2.0
    if vertical:
        pts = [(c - 5, c + 2.5), (c + 5, c + 2.5), (c, c - 3.5)] if kind == 0 else [(c - 5, c - 2.5), (c + 5, c - 2.5), (c, c + 3.5)]
    else:
        pts = [(c + 2.5, c - 5), (c + 2.5, c + 5), (c - 3.5, c)] if kind == 0 else [(c - 2.5, c - 5), (c - 2.5, c + 5), (c + 3.5, c)]
    A.paint(cell, fg, sh.polygon(pts))
    return cell


def _cols(w, h, x0, x1):
    m = Image.new("L", (w, h), 0)
    m.paste(255, (x0, 0, x1, h))
    return m


def _rows(w, h, y0, y1):
    m = Image.new("L", (w, h), 0)
    m.paste(255, (0, y0, w, y1))
    return m


def menu_picture(w, h):
    img = Image.new("RGB", (w, h), LIST_BG)
    d = ImageDraw.Draw(img)
    d.line((0, 0, w - 1, 0), fill=A.RED)
    d.line((0, 0, 0, h - 1), fill=A.RED)
    d.line((1, 1, w - 1, 1), fill=(60, 64, 74))
    return img


def resources():
    """(file, resource number, size, builder, use)."""
    return [
        ("list_pattern_208.bmp", 208, lambda: noise_pattern(407, 395, LIST_BG, 2, SEED),
         "list background and row pattern (pattern choice 1)"),
        ("list_pattern_210.bmp", 210, lambda: noise_pattern(191, 129, LIST_BG, 2, SEED + 1),
         "row pattern of the drop-down lists (pattern choice other than 1)"),
        ("list_disabled_214.bmp", 214, lambda: hatch(407, 28, (30, 31, 35), (38, 40, 45), 6),
         "row pattern of a disabled list"),
        ("list_numbered_172.bmp", 172, numbered_row_picture, "picture of numbered rows; event picture 172"),
        ("list_marker_136.bmp", 136, lambda: marker(True), "data-row marker, key pressed (black = transparent)"),
        ("list_marker_137.bmp", 137, lambda: marker(False), "data-row marker, key released (black = transparent)"),
        ("list_event_171.bmp", 171, lambda: event_picture("key", (46, 16)), "event picture, key (white = transparent)"),
        ("list_event_173.bmp", 173, lambda: event_picture("delay", (46, 18)), "event picture, delay (white = transparent)"),
        ("list_event_174.bmp", 174, lambda: event_picture("move", (28, 17)), "event picture, movement (white = transparent)"),
        ("scroll_skin_211.bmp", 211, scroll_skin,
         "skinned scroll bar: 9 columns x 3 rows of 22 x 27 cells (arrows, thumb, track; corner)"),
    ]


# The loading animation: the dialog shows it in a window colour-keyed on the button face, so that colour is
# the picture's background and vanishes on screen. Six opaque frames (no transparent index) of 20/100 s.
LOADING_SIZE = (62, 71)
LOADING_FRAMES = 6
LOADING_DELAY_MS = 200
BUTTON_FACE = (240, 240, 240)


def loading_frame(step):
    """One frame: six dots on a ring, the lit one moving round, over a small bar that fills."""
    w, h = LOADING_SIZE
    img = Image.new("RGB", (w, h), BUTTON_FACE)
    d = ImageDraw.Draw(img)
    cx, cy, ring = w // 2, 28, 19
    d.ellipse((cx - 27, cy - 27, cx + 27, cy + 27), fill=(24, 26, 31), outline=A.EDGE)
    for i in range(LOADING_FRAMES):
        angle = 2 * math.pi * i / LOADING_FRAMES - math.pi / 2
        x, y = cx + ring * math.cos(angle), cy + ring * math.sin(angle)
        age = (step - i) % LOADING_FRAMES
        colour = A.lerp(A.RED_HI, (60, 64, 74), min(1.0, age / 3.0))
        r = 6 if age == 0 else 4
        d.ellipse((x - r, y - r, x + r, y + r), fill=colour)
    d.rectangle((6, 62, w - 7, 67), fill=(24, 26, 31), outline=A.EDGE)
    d.rectangle((7, 63, 7 + (w - 15) * (step + 1) // LOADING_FRAMES, 66), fill=A.RED)
    return img


def save_loading_gif(path):
    frames = [loading_frame(i).quantize(colors=64, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
              for i in range(LOADING_FRAMES)]
    frames[0].save(path, "GIF", save_all=True, append_images=frames[1:], duration=LOADING_DELAY_MS, loop=0,
                   disposal=1, optimize=False)


# ---------------------------------------------------------------- profile manager and picture dialog

# Skinned dialogs: [BUTTONINFO] items name, x, y, width, height, text; "13" and "3" are not buttons.
MANAGER_SIZE = (1000, 330)
MANAGER_ITEMS = [("1", "CLOSE", 950, 8, 36, 28, "X")] + [
    (str(k), name, 44 + (k - 2) * 132, 276, 120, 36, text)
    for k, (name, text) in zip(range(2, 9), [("NEW", "New"), ("EDIT", "Edit"), ("DELETE", "Delete"),
                                              ("IMPORT", "Import"), ("EXPORT", "Export"), ("COPY", "Copy"),
                                              ("RESET", "Reset")])] + [
    ("13", "LIST", 20, 56, 960, 206, "")]
PICTURE_DIALOG_SIZE = (460, 236)
PICTURE_DIALOG_ITEMS = [
    ("1", "OK", 110, 184, 110, 34, "OK"),
    ("2", "CANCEL", 240, 184, 110, 34, "Cancel"),
    ("3", "EDIT", 132, 66, 300, 26, ""),
    ("4", "PICTURE", 132, 110, 168, 30, ""),
    ("5", "BROWSE", 308, 110, 58, 30, "Browse"),
    ("6", "CLEAR", 374, 110, 58, 30, "Clear"),
]
SKIN_DIALOGS = {
    "skin_manageModeProfile.ini": ("manage", MANAGER_SIZE, MANAGER_ITEMS, "Profile Manager", ("13",)),
    "skin_newgameprofilemanage.ini": ("gameprofile", PICTURE_DIALOG_SIZE, PICTURE_DIALOG_ITEMS, "Profile", ("3",)),
}
# The card pictures: drawn at (10, 10) of the list's 200 x 180 cell, up to the card frame at (195, 178).
CARD_SIZE = (185, 168)
CARD_WELL = (12, 28, 176, 139)   # where the profile's own picture is stretched (cell 22, 38, 164 x 111)
CARD_STRIP = (109, 15, 167, 16)  # the profile colour's strip (cell 119, 25 to right - 23, bottom - 154)
CURSOR_SIZE = 32
CURSOR_HOTSPOT = (15, 15)


def dialog_base(size, title):
    w, h = size
    sh = A.Shapes(w, h)
    img = A.vgradient((w, h), (30, 32, 38), (13, 14, 17)).convert("RGBA")
    A.paint(img, (255, 255, 255), H.carbon((w, h), 6, 6))
    A.paint(img, A.RED_DEEP, A.blur(sh.ellipse((-80, 40, 260, h + 60)), 50), 0.45)
    A.paint(img, A.vgradient((w, h), (44, 47, 55), (24, 26, 31), 0, HEADER_H),
            sh.polygon([(0, 0), (w, 0), (w, HEADER_H), (0, HEADER_H)]))
    hl = sh.polygon([(0, HEADER_H - 2), (w, HEADER_H - 2), (w, HEADER_H), (0, HEADER_H)])
    A.paint(img, A.hgradient((w, h), A.RED_DARK, A.RED_HI, 0, w // 2), hl)
    A.paint(img, A.hgradient((w, h), A.RED_HI, A.RED_DARK, w // 2, w),
            sh.polygon([(w // 2, HEADER_H - 2), (w, HEADER_H - 2), (w, HEADER_H), (w // 2, HEADER_H)]))
    H.emblem(img, sh, 14, 9, 26)
    A.paint(img, A.TEXT, sh.text((50, HEADER_H / 2.0), title, "bold", 17, "lm"))
    A.paint(img, (86, 92, 104), A.subtract(sh.rrect((0, 0, w, h), 12), sh.rrect((1, 1, w - 1, h - 1), 11)))
    return img, sh


def skin_dialog_set(kind, size, items, title, others):
    """Main, Down, Over, Disabled: the states differ only at the buttons' rectangles."""
    base, sh = dialog_base(size, title)
    if kind == "manage":
        _, _, x, y, bw, bh, _ = next(i for i in items if i[0] == "13")
        A.paint(base, (0, 0, 0), sh.polygon([(x, y), (x + bw, y), (x + bw, y + bh), (x, y + bh)]))
        A.paint(base, (70, 75, 86), A.subtract(sh.rrect((x - 2, y - 2, x + bw + 2, y + bh + 2), 3),
                                               sh.rrect((x, y, x + bw, y + bh), 1)))
    else:
        for label, key in (("Name", "3"), ("Picture", "4")):
            _, _, x, y, bw, bh, _ = next(i for i in items if i[0] == key)
            A.paint(base, (200, 204, 212), sh.text((28, y + bh / 2.0), label, "sans", 14, "lm"))
        _, _, x, y, bw, bh, _ = next(i for i in items if i[0] == "3")
        A.paint(base, (120, 126, 138), sh.rrect((x - 4, y - 3, x + bw + 4, y + bh + 3), 4))
        A.paint(base, (0x5E, 0x5E, 0x5E), sh.rrect((x - 3, y - 2, x + bw + 3, y + bh + 2), 3))
    shape = rounded_shape(size[0], size[1], 12)
    out = []
    for state in ("main", "down", "over", "disabled"):
        img = base.copy()
        for key, _, x, y, bw, bh, _ in items:
            if key in others:
                continue
            if state == "disabled":
                disabled_button(img, sh, x, y, bw, bh)
            elif kind == "gameprofile" and key == "1":
                H.warn_button(img, sh, x, y, bw, bh, {"main": "normal"}.get(state, state))
            else:
                grey_button(img, sh, x, y, bw, bh, {"main": "normal"}.get(state, state))
        rgb = img.convert("RGB").point(lambda v: min(v, 254))
        rgb = Image.composite(rgb, Image.new("RGB", rgb.size, (255, 255, 255)), shape)
        if out:
            # Only the buttons' rectangles are ever cut from the state pictures.
            keep = out[0].copy()
            for key, _, x, y, bw, bh, _ in items:
                if key not in others:
                    keep.paste(rgb.crop((x, y, x + bw, y + bh)), (x, y))
            rgb = keep
        out.append(rgb)
    mask = Image.composite(Image.new("RGB", size, (0, 0, 0)), Image.new("RGB", size, (255, 255, 255)), shape)
    return out, mask


def skin_dialog_ini(kind, items):
    lines = ["[Screen]", "Mask=%s_mask.bmp" % kind]
    for key in ("Main", "Down", "Over", "Disabled"):
        lines.append("%s=%s_%s.png" % (key, kind, key.lower()))
    lines += ["", "[BUTTONINFO]"]
    for key, name, x, y, bw, bh, text in items:
        lines.append("%s=%s,%d,%d,%d,%d,%s,FALSE" % (key, name, x, y, bw, bh, text))
    return "\r\n".join(lines) + "\r\n"


def card_picture(selected):
    w, h = CARD_SIZE
    sh = A.Shapes(w, h)
    img = A.vgradient((w, h), (40, 43, 50), (16, 17, 21)).convert("RGBA")
    A.paint(img, (255, 255, 255), H.carbon((w, h), 6, 6))
    edge = A.RED_HI if selected else (78, 84, 96)
    A.paint(img, edge, A.subtract(sh.rrect((0, 0, w, h), 6), sh.rrect((2, 2, w - 2, h - 2), 5)))
    if selected:
        A.paint(img, A.RED, A.blur(A.subtract(sh.rrect((0, 0, w, h), 6), sh.rrect((5, 5, w - 5, h - 5), 4)), 3), 0.6)
    x0, y0, x1, y1 = CARD_WELL
    A.paint(img, (8, 9, 11), sh.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)]))
    A.paint(img, (60, 64, 74), A.subtract(sh.polygon([(x0 - 1, y0 - 1), (x1 + 1, y0 - 1), (x1 + 1, y1 + 1), (x0 - 1, y1 + 1)]),
                                          sh.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])))
    sx0, sy0, sx1, _ = CARD_STRIP
    A.paint(img, (60, 64, 74), sh.polygon([(sx0 - 1, sy0 - 2), (sx1 + 1, sy0 - 2), (sx1 + 1, sy0 + 3), (sx0 - 1, sy0 + 3)]))
    band = (6, 143, w - 6, h - 5)
    A.paint(img, A.RED_DARK if selected else (30, 32, 38), sh.rrect(band, 3))
    return img.convert("RGB")


def forbidden_cursor():
    """A 32 x 32 CUR: a red ring with a bar, hotspot at its centre; transparent outside."""
    n = CURSOR_SIZE
    sh = A.Shapes(n, n)
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    cx, cy = CURSOR_HOTSPOT[0] + 0.5, CURSOR_HOTSPOT[1] + 0.5
    ring = A.subtract(sh.circle(cx, cy, 13), sh.circle(cx, cy, 9))
    bar = sh.line([(cx - 7, cy + 7), (cx + 7, cy - 7)], 4)
    outline = A.subtract(A.blur(A.union(ring, bar), 1), A.union(ring, bar))
    A.paint(img, (255, 255, 255), outline.point(lambda v: 255 if v > 40 else 0))
    A.paint(img, A.RED, A.union(ring, bar))
    alpha = img.split()[3].point(lambda v: 255 if v >= 128 else 0)
    img.putalpha(alpha)
    xor = bytearray()
    for y in range(n - 1, -1, -1):
        for x in range(n):
            r, g, b, a = img.getpixel((x, y))
            xor += bytes((b, g, r, a) if a else (0, 0, 0, 0))
    andmask = bytearray()
    for y in range(n - 1, -1, -1):
        row = 0
        for x in range(n):
            row = (row << 1) | (0 if img.getpixel((x, y))[3] else 1)
        andmask += row.to_bytes(4, "big")
    header = (40).to_bytes(4, "little") + n.to_bytes(4, "little") + (2 * n).to_bytes(4, "little") + \
        (1).to_bytes(2, "little") + (32).to_bytes(2, "little") + bytes(4) + \
        (len(xor) + len(andmask)).to_bytes(4, "little") + bytes(16)
    image = header + bytes(xor) + bytes(andmask)
    entry = bytes((n, n, 0, 0)) + CURSOR_HOTSPOT[0].to_bytes(2, "little") + CURSOR_HOTSPOT[1].to_bytes(2, "little") + \
        len(image).to_bytes(4, "little") + (22).to_bytes(4, "little")
    return (0).to_bytes(2, "little") + (2).to_bytes(2, "little") + (1).to_bytes(2, "little") + entry + image


def main():
    skins = os.path.join(OUT, "skins")
    res = os.path.join(OUT, "res")
    os.makedirs(skins, exist_ok=True)
    os.makedirs(res, exist_ok=True)
    for key, (name, _, _, _) in SHAPES.items():
        A.save_bmp(warn_mask(key), os.path.join(skins, name))
    for style in range(10):
        for pic, name in zip(warning_set(style), warn_files(style)):
            pic.save(os.path.join(skins, name), "PNG", optimize=True)
    with open(os.path.join(skins, "skin_warn.ini"), "w", encoding="ascii", newline="") as f:
        f.write(skin_warn_ini())
    pictures = os.path.join(skins, "Profie_Image")
    os.makedirs(pictures, exist_ok=True)
    for name, motif, accent in PROFILE_PICTURES:
        # Baseline (not progressive): the page loads them through the system's picture loader.
        profile_picture(motif, accent).save(os.path.join(pictures, name), "JPEG", quality=92, subsampling=0,
                                            progressive=False, optimize=False)
    for name, (w, h) in MENU_PICTURES.items():
        menu_picture(w, h).save(os.path.join(skins, name), "JPEG", quality=95, subsampling=0)
    save_loading_gif(os.path.join(res, "loading.gif"))
    for ini_name, (kind, size, items, title, others) in SKIN_DIALOGS.items():
        states, mask = skin_dialog_set(kind, size, items, title, others)
        for pic, state in zip(states, ("main", "down", "over", "disabled")):
            pic.save(os.path.join(skins, "%s_%s.png" % (kind, state)), "PNG", optimize=True)
        A.save_bmp(mask, os.path.join(skins, "%s_mask.bmp" % kind))
        with open(os.path.join(skins, ini_name), "w", encoding="ascii", newline="") as f:
            f.write(skin_dialog_ini(kind, items))
    cards = os.path.join(skins, "res")
    os.makedirs(cards, exist_ok=True)
    A.save_bmp(card_picture(False), os.path.join(cards, "130.bmp"))
    A.save_bmp(card_picture(True), os.path.join(cards, "130-1.bmp"))
    with open(os.path.join(skins, "Forbidden.cur"), "wb") as f:
        f.write(forbidden_cursor())
    rows = []
    for fname, num, build, use in resources():
        img = build()
        A.save_bmp(img, os.path.join(res, fname))
        rows.append("%-24s %4d  %dx%d  %s" % (fname, num, img.size[0], img.size[1], use))
    with open(os.path.join(OUT, "pictures.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("# Settings library bitmap resources (24-bit BMP, type BITMAP).\n"
                "# file                     res  size     use\n" + "\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
