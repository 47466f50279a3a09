#!/usr/bin/env python3
# Generates the OSD popup's 43 pictures (RGBA PNG with per-pixel alpha) into art/osd/, and
# art/osd/pictures.txt, the table of file, resource number, size and content from which the
# OSD's resource script is written. Run it through art/generate.sh (or "python3 art/gen_osd.py"
# from the repository root); it needs Python 3 with PIL (Debian package python3-pil) and the
# DejaVu fonts (fonts-dejavu-core). The output is deterministic: no randomness, no time stamps.
#
# How the popup composes the pictures (sizes and rectangles are fixed by the popup's drawing):
# - plain pictures are 128 x 128 and drawn alone;
# - the volume pictures are 271 x 221; one of eleven dial sprites of the same size, chosen by
#   the value, is drawn over the picture's rows 10 to 220. The sprites are transparent except
#   for the lit dial segments, which lie exactly on the picture's dim ones;
# - the resolution pictures are 533 x 226; the ten digit sprites of the same size are copied
#   onto them by rectangle: the thousands cell (260, 77, 81, 39), the hundreds cell
#   (288, 77, 38, 39) and "00" (316, 77, 81, 39), drawn in that order, each overwriting part of
#   the one before, so every sprite's value field is opaque and each glyph stays inside its
#   28-pixel cell (260-287, 288-315, 316-343, 344-371). The bar (99, 112, value / 100 * 8, 100)
#   comes from sprite 0: 8-pixel segments, one per 100, lit over the picture's dim track.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402
from PIL import Image  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "osd")

PLAIN = 128
DIAL_W, DIAL_H = 271, 221
RES_W, RES_H = 533, 226

PANEL_ALPHA = 242

# Dial geometry (volume pictures and sprites).
DIAL_CX, DIAL_CY = 135.5, 100.0
DIAL_R_OUT, DIAL_R_IN = 70.0, 55.0
DIAL_A0, DIAL_SWEEP, DIAL_SEGMENTS, DIAL_GAP = 135.0, 270.0, 10, 3.0

# Resolution pictures: value field and bar.
VALUE_BG = (9, 10, 13)
VALUE_BOX = (244, 64, 454, 128)
SLOT_X0, SLOT_X1, SLOT_Y0, SLOT_Y1 = 260, 397, 77, 116
CELLS = (260, 288, 316, 344)  # left edges of the thousands, hundreds, tens and units cells
CELL_W = 28
GLYPH_TOP, GLYPH_BOTTOM = 81, 109
BAR_X0, BAR_STEP, BAR_SEGMENTS = 99, 8, 50
BAR_Y0, BAR_Y1 = 146, 162


def panel(w, h, margin, radius):
    """Soft-shadowed rounded panel; returns the picture and the panel's coverage mask."""
    sh = A.Shapes(w, h)
    img = A.transparent(w, h)
    box = (margin, margin, w - margin, h - margin)
    shadow = A.blur(sh.rrect((box[0], box[1] + 2, box[2], box[3] + 2), radius), margin * 0.55)
    A.paint(img, (0, 0, 0), shadow, 0.6)
    body = sh.rrect(box, radius)
    A.paint(img, A.vgradient((w, h), A.PANEL_TOP, A.PANEL_BOTTOM, box[1], box[3]), body, PANEL_ALPHA / 255.0)
    # A red glow along the bottom inside the panel.
    glow = A.intersect(A.blur(sh.ellipse((w * 0.1, h - margin - 14, w * 0.9, h - margin + 30)), 14), body)
    A.paint(img, A.RED, glow, 0.35)
    # Rim: light at the top, dark below.
    rim = A.subtract(body, sh.rrect((box[0] + 1, box[1] + 1, box[2] - 1, box[3] - 1), radius - 1))
    A.paint(img, A.vgradient((w, h), (96, 102, 116), (40, 43, 50), box[1], box[3]), rim)
    # Red accent: a short bar centred on the top edge.
    cx = w / 2.0
    A.paint(img, A.hgradient((w, h), A.RED_DARK, A.RED_HI, int(cx - 22), int(cx + 22)),
            sh.rrect((cx - 22, box[1], cx + 22, box[1] + 3), 1.5))
    return img, body


def label(img, sh, cx, y, s, size=12, color=A.TEXT_DIM, spacing=1.5):
    A.paint(img, color, sh.text((cx, y), s, "condbold", size, "mm", spacing=spacing))


def icon_fill(img, y0, y1):
    return A.vgradient(img.size, (250, 251, 253), (196, 200, 208), int(y0), int(y1))


def red_fill(img, y0, y1):
    return A.vgradient(img.size, A.RED_HI, A.RED_DARK, int(y0), int(y1))


def glow_paint(img, mask, fill, radius=5, strength=0.55, glow_rgb=A.RED):
    A.paint(img, glow_rgb, A.blur(mask, radius), strength)
    A.paint(img, fill, mask)


def tri_right(x, y, w, h):
    return [(x, y), (x + w, y + h / 2.0), (x, y + h)]


def tri_left(x, y, w, h):
    return [(x + w, y), (x, y + h / 2.0), (x + w, y + h)]


def speaker(sh, cx, cy, s):
    u = s / 40.0
    return sh.polygon([(cx - 18 * u, cy - 7 * u), (cx - 9 * u, cy - 7 * u), (cx + 3 * u, cy - 17 * u),
                       (cx + 3 * u, cy + 17 * u), (cx - 9 * u, cy + 7 * u), (cx - 18 * u, cy + 7 * u)])


def waves(sh, cx, cy, s, count=2):
    u = s / 40.0
    out = None
    for i in range(count):
        r = (10 + 8 * i) * u
        m = sh.arc((cx + 3 * u - r, cy - r, cx + 3 * u + r, cy + r), -50, 50, 3.2 * u)
        out = m if out is None else A.union(out, m)
    return out


def headphones(sh, cx, cy, s):
    u = s / 40.0
    band = sh.arc((cx - 17 * u, cy - 18 * u, cx + 17 * u, cy + 16 * u), 180, 360, 4 * u)
    cups = A.union(sh.rrect((cx - 20 * u, cy - 2 * u, cx - 10 * u, cy + 17 * u), 4 * u),
                   sh.rrect((cx + 10 * u, cy - 2 * u, cx + 20 * u, cy + 17 * u), 4 * u))
    return A.union(band, cups)


def crosshair(sh, cx, cy, r):
    ring = A.subtract(sh.circle(cx, cy, r), sh.circle(cx, cy, r - max(2.5, r * 0.13)))
    t = max(2.5, r * 0.12)
    ticks = sh.polygons([
        [(cx - t / 2, cy - r - r * 0.25), (cx + t / 2, cy - r - r * 0.25), (cx + t / 2, cy - r * 0.45), (cx - t / 2, cy - r * 0.45)],
        [(cx - t / 2, cy + r * 0.45), (cx + t / 2, cy + r * 0.45), (cx + t / 2, cy + r + r * 0.25), (cx - t / 2, cy + r + r * 0.25)],
        [(cx - r - r * 0.25, cy - t / 2), (cx - r * 0.45, cy - t / 2), (cx - r * 0.45, cy + t / 2), (cx - r - r * 0.25, cy + t / 2)],
        [(cx + r * 0.45, cy - t / 2), (cx + r + r * 0.25, cy - t / 2), (cx + r + r * 0.25, cy + t / 2), (cx + r * 0.45, cy + t / 2)],
    ])
    return A.union(ring, ticks), sh.circle(cx, cy, r * 0.16)


# ---------------------------------------------------------------- plain pictures (128 x 128)

def plain_base():
    img, _ = panel(PLAIN, PLAIN, 6, 20)
    return img, A.Shapes(PLAIN, PLAIN)


def media_picture(kind):
    img, sh = plain_base()
    cy = 54
    if kind == "play_pause":
        m = A.union(sh.polygon(tri_right(36, cy - 17, 28, 34)),
                    sh.rrect((72, cy - 17, 80, cy + 17), 2), sh.rrect((86, cy - 17, 94, cy + 17), 2))
        text = "PLAY / PAUSE"
    elif kind == "next":
        m = A.union(sh.polygon(tri_right(34, cy - 16, 24, 32)), sh.polygon(tri_right(56, cy - 16, 24, 32)),
                    sh.rrect((82, cy - 16, 89, cy + 16), 2))
        text = "NEXT TRACK"
    else:
        m = A.union(sh.polygon(tri_left(46, cy - 16, 24, 32)), sh.polygon(tri_left(70, cy - 16, 24, 32)),
                    sh.rrect((39, cy - 16, 46, cy + 16), 2))
        text = "PREVIOUS TRACK"
    glow_paint(img, m, icon_fill(img, cy - 17, cy + 17), 6, 0.5)
    label(img, sh, 64, 98, text, 10, A.TEXT_DIM, 1.2)
    return img


def mute_picture(muted):
    img, sh = plain_base()
    cx, cy = 58, 54
    spk = speaker(sh, cx, cy, 44)
    glow_paint(img, spk, icon_fill(img, cy - 19, cy + 19), 6, 0.4)
    if muted:
        x = A.union(sh.line([(cx + 14, cy - 10), (cx + 32, cy + 10)], 4.5),
                    sh.line([(cx + 14, cy + 10), (cx + 32, cy - 10)], 4.5))
        glow_paint(img, x, red_fill(img, cy - 12, cy + 12), 5, 0.8)
        label(img, sh, 64, 98, "MUTE", 12, A.RED_HI, 3)
    else:
        glow_paint(img, waves(sh, cx + 4, cy, 44, 2), red_fill(img, cy - 20, cy + 20), 5, 0.7)
        label(img, sh, 64, 98, "UNMUTE", 12, A.TEXT_DIM, 3)
    return img


def number_glyph(sh, cx, cy, s, size, kind="bold"):
    """Text coverage centred on its ink box at (cx, cy)."""
    f = A.font(kind, size * A.SS)
    l, t, r, b = f.getbbox(s, anchor="ls")
    x = cx - (l + r) / 2.0 / A.SS
    y = cy - (t + b) / 2.0 / A.SS
    return sh.text((x, y), s, kind, size, "ls")


def level_dots(img, sh, n, y, total=6):
    gap, r = 13, 3.2
    x0 = 64 - gap * (total - 1) / 2.0
    for i in range(total):
        m = sh.circle(x0 + i * gap, y, r)
        if i < n and i == n - 1:
            glow_paint(img, m, A.RED_HI, 4, 0.9)
        elif i < n:
            A.paint(img, A.RED, m)
        else:
            A.paint(img, (62, 66, 76), m)


def profile_picture(n):
    img, sh = plain_base()
    label(img, sh, 64, 25, "PROFILE", 12, A.TEXT_DIM, 3)
    g = number_glyph(sh, 64, 60, str(n), 50)
    glow_paint(img, g, red_fill(img, 42, 78), 7, 0.6)
    level_dots(img, sh, n, 100)
    return img


def stage_picture(n):
    img, sh = plain_base()
    label(img, sh, 64, 25, "DPI STAGE", 12, A.TEXT_DIM, 2)
    ch, dot = crosshair(sh, 42, 62, 14)
    A.paint(img, A.TEXT_DIM, ch)
    A.paint(img, A.RED, dot)
    g = number_glyph(sh, 82, 62, str(n), 44)
    glow_paint(img, g, icon_fill(img, 46, 78), 6, 0.45)
    # Six rising bars, the first n lit.
    for i in range(6):
        x = 31 + i * 11
        top = 104 - (i + 1) * 2.2
        m = sh.rrect((x, top, x + 7, 106), 1.5)
        if i < n:
            A.paint(img, red_fill(img, 90, 106) if i == n - 1 else A.RED, m)
        else:
            A.paint(img, (62, 66, 76), m)
    return img


# ---------------------------------------------------------------- volume (271 x 221)

def dial_segment(sh, i, r_out=DIAL_R_OUT, r_in=DIAL_R_IN):
    step = DIAL_SWEEP / DIAL_SEGMENTS
    a0 = DIAL_A0 + i * step + DIAL_GAP / 2.0
    return sh.ring_segment(DIAL_CX, DIAL_CY, r_out, r_in, a0, a0 + step - DIAL_GAP, 24)


def volume_picture(alt):
    img, _ = panel(DIAL_W, DIAL_H, 7, 24)
    sh = A.Shapes(DIAL_W, DIAL_H)
    track = A.union(*[dial_segment(sh, i) for i in range(DIAL_SEGMENTS)])
    A.paint(img, (0, 0, 0), A.blur(track, 2), 0.5)
    A.paint(img, (48, 52, 60), track)
    inner = A.subtract(sh.circle(DIAL_CX, DIAL_CY, DIAL_R_IN - 7), sh.circle(DIAL_CX, DIAL_CY, DIAL_R_IN - 9))
    A.paint(img, (70, 75, 86), inner, 0.7)
    A.paint(img, (10, 11, 14), sh.circle(DIAL_CX, DIAL_CY, DIAL_R_IN - 9), 0.55)
    if alt:
        m = headphones(sh, DIAL_CX, DIAL_CY - 1, 46)
    else:
        m = speaker(sh, DIAL_CX - 5, DIAL_CY, 42)
        m = A.union(m, waves(sh, DIAL_CX - 3, DIAL_CY, 42, 2))
    glow_paint(img, m, icon_fill(img, DIAL_CY - 20, DIAL_CY + 20), 6, 0.35)
    # Scale ends.
    for a, t in ((DIAL_A0, "MIN"), (DIAL_A0 + DIAL_SWEEP, "MAX")):
        x = DIAL_CX + (DIAL_R_OUT - 2) * math.cos(math.radians(a))
        y = DIAL_CY + (DIAL_R_OUT - 2) * math.sin(math.radians(a))
        label(img, sh, x + (-8 if t == "MIN" else 8), y + 14, t, 10, A.TEXT_FAINT, 1)
    label(img, sh, DIAL_CX, 190, "HEADSET VOLUME" if alt else "VOLUME", 14, A.TEXT, 3)
    return img


def dial_sprite(level):
    img = A.transparent(DIAL_W, DIAL_H)
    sh = A.Shapes(DIAL_W, DIAL_H)
    if level > 0:
        lit = A.union(*[dial_segment(sh, i) for i in range(level)])
        A.paint(img, A.RED, A.blur(lit, 6), 0.55)
        for i in range(level):
            t = i / float(DIAL_SEGMENTS - 1)
            A.paint(img, A.lerp((150, 14, 26), A.RED_HI, t), dial_segment(sh, i))
        # Bright inner edge of the lit part.
        edge = A.union(*[dial_segment(sh, i, DIAL_R_OUT - 2, DIAL_R_OUT - 4) for i in range(level)])
        A.paint(img, (255, 170, 175), edge, 0.5)
    # Pointer: a white notch just outside the track at the lit part's end.
    a = math.radians(DIAL_A0 + DIAL_SWEEP * level / DIAL_SEGMENTS)
    r0, r1 = DIAL_R_OUT + 3, DIAL_R_OUT + 10
    p = sh.line([(DIAL_CX + r0 * math.cos(a), DIAL_CY + r0 * math.sin(a)),
                 (DIAL_CX + r1 * math.cos(a), DIAL_CY + r1 * math.sin(a))], 3)
    glow_paint(img, p, A.TEXT, 3, 0.5, A.RED_HI)
    return img


# ---------------------------------------------------------------- resolution (533 x 226)

def bar_segment_box(i, y0=BAR_Y0, y1=BAR_Y1):
    x = BAR_X0 + i * BAR_STEP
    return (x, y0, x + BAR_STEP - 2, y1)


def resolution_picture(axis):
    img, _ = panel(RES_W, RES_H, 8, 24)
    sh = A.Shapes(RES_W, RES_H)
    # Mark at the left.
    ring = A.subtract(sh.circle(54, 62, 30), sh.circle(54, 62, 28))
    A.paint(img, A.RED, A.blur(ring, 5), 0.5)
    A.paint(img, A.RED, ring)
    ch, dot = crosshair(sh, 54, 62, 17)
    A.paint(img, icon_fill(img, 40, 84), ch)
    A.paint(img, A.RED_HI, dot)
    A.paint(img, A.TEXT, sh.text((99, 30), "RESOLUTION", "bold", 22, "lt", spacing=1))
    sub = {"X": "X AXIS", "Y": "Y AXIS", None: "SETTING"}[axis]
    A.paint(img, A.RED_HI, sh.text((100, 66), sub, "condbold", 15, "lt", spacing=3))
    if axis is not None:
        # Value field: opaque and flat where the digit sprites are copied in.
        box = sh.rrect(VALUE_BOX, 8)
        A.paint(img, (78, 84, 96), box)
        inner = sh.rrect((VALUE_BOX[0] + 1, VALUE_BOX[1] + 1, VALUE_BOX[2] - 1, VALUE_BOX[3] - 1), 7)
        layer = Image.new("RGBA", img.size, VALUE_BG + (255,))
        layer.putalpha(inner)
        img.alpha_composite(layer)
        _force_opaque(img, inner)
        A.paint(img, A.TEXT_DIM, sh.text((404, 105), "DPI", "condbold", 16, "ls", spacing=1))
    else:
        # The six stages as chips.
        for i in range(6):
            x = 262 + i * 32
            chip = sh.rrect((x, 70, x + 26, 104), 5)
            A.paint(img, A.RED if i == 0 else (70, 75, 86), chip)
            A.paint(img, (24, 26, 31), sh.rrect((x + 1.5, 71.5, x + 24.5, 102.5), 4))
            A.paint(img, A.TEXT if i == 0 else A.TEXT_DIM, number_glyph(sh, x + 13, 87, str(i + 1), 17))
        A.paint(img, A.TEXT_FAINT, sh.text((358, 122), "DPI STAGES", "condbold", 11, "ms", spacing=2))
    # Bar track with ticks every 1000.
    for i in range(BAR_SEGMENTS):
        m = sh.rrect(bar_segment_box(i), 1.5)
        if axis is None:
            t = i / float(BAR_SEGMENTS - 1)
            A.paint(img, A.lerp((90, 10, 20), A.RED_HI, t), m)
        else:
            A.paint(img, (46, 50, 58), m)
    for k in range(6):
        x = BAR_X0 + k * 10 * BAR_STEP - 1
        A.paint(img, (92, 98, 110), sh.polygon([(x, BAR_Y1 + 4), (x + 1, BAR_Y1 + 4), (x + 1, BAR_Y1 + 9), (x, BAR_Y1 + 9)]))
        A.paint(img, A.TEXT_FAINT, sh.text((x + 0.5, BAR_Y1 + 22), str(k * 1000), "condbold", 11, "ms"))
    return img


def _force_opaque(img, mask):
    """Pixels fully inside mask get alpha 255, so sprite copies there replace rather than blend."""
    a = img.getchannel("A")
    full = mask.point(lambda v: 255 if v == 255 else 0)
    img.putalpha(A.union(a, full))


def digit_sprite(d):
    img = A.transparent(RES_W, RES_H)
    sh = A.Shapes(RES_W, RES_H)
    field = Image.new("RGBA", (SLOT_X1 - SLOT_X0, SLOT_Y1 - SLOT_Y0), VALUE_BG + (255,))
    img.paste(field, (SLOT_X0, SLOT_Y0))
    glyphs = [str(d), str(d), "0", "0"]
    cy = (GLYPH_TOP + GLYPH_BOTTOM) / 2.0
    for x, g in zip(CELLS, glyphs):
        m = number_glyph(sh, x + CELL_W / 2.0, cy, g, 38, "bold")
        # Keep each glyph inside its cell: the sprite copies cut at the cell edges.
        cell = Image.new("L", m.size, 0)
        cell.paste(255, (x + 1, GLYPH_TOP - 1, x + CELL_W - 1, GLYPH_BOTTOM + 1))
        A.paint(img, A.vgradient(img.size, (255, 255, 255), (200, 204, 212), GLYPH_TOP, GLYPH_BOTTOM),
                A.intersect(m, cell))
    # The lit bar (only sprite 0's is used; every sprite carries it).
    lit = sh.polygons([])
    for i in range(BAR_SEGMENTS):
        lit = A.union(lit, sh.rrect(bar_segment_box(i), 1.5))
    glow = A.intersect(A.blur(lit, 4), _rows_mask(RES_W, RES_H, 120, 200))
    A.paint(img, A.RED, glow, 0.5)
    for i in range(BAR_SEGMENTS):
        t = i / float(BAR_SEGMENTS - 1)
        A.paint(img, A.lerp((170, 16, 30), A.RED_HI, t), sh.rrect(bar_segment_box(i), 1.5))
    A.paint(img, (255, 190, 195), A.intersect(lit, _rows_mask(RES_W, RES_H, BAR_Y0, BAR_Y0 + 2)), 0.6)
    return img


def _rows_mask(w, h, y0, y1):
    m = Image.new("L", (w, h), 0)
    m.paste(255, (0, y0, w, y1))
    return m


# ---------------------------------------------------------------- table and output

def pictures():
    """(file, resource number, name, builder, what it shows)."""
    out = [
        ("OSD_PLAY_PAUSE.png", 177, "OSD_PLAY_PAUSE", lambda: media_picture("play_pause"), "play/pause icon, label PLAY / PAUSE"),
        ("OSD_NEXT_TRACK.png", 176, "OSD_NEXT_TRACK", lambda: media_picture("next"), "next-track icon, label NEXT TRACK"),
        ("OSD_PREVIOUS_TRACK.png", 178, "OSD_PREVIOUS_TRACK", lambda: media_picture("previous"), "previous-track icon, label PREVIOUS TRACK"),
        ("OSD_VOLUME.png", 195, "OSD_VOLUME", lambda: volume_picture(False), "speaker in an unlit 10-segment dial, label VOLUME"),
        ("OSD_VOLUME_ALT.png", 194, "OSD_VOLUME_ALT", lambda: volume_picture(True), "headphones in an unlit 10-segment dial, label HEADSET VOLUME"),
        ("OSD_MUTE.png", 174, "OSD_MUTE", lambda: mute_picture(True), "speaker with a red cross, label MUTE"),
        ("OSD_UNMUTE.png", 188, "OSD_UNMUTE", lambda: mute_picture(False), "speaker with sound waves, label UNMUTE"),
        ("OSD_DPI_SETTING.png", 189, "OSD_DPI_SETTING", lambda: resolution_picture(None), "crosshair, RESOLUTION SETTING, full scale bar 0-5000"),
    ]
    for n in range(1, 7):
        out.append(("OSD_PROFILE_%d.png" % n, 178 + n, "OSD_PROFILE_%d" % n, (lambda n=n: profile_picture(n)),
                    "PROFILE, large %d, %d of 6 dots lit" % (n, n)))
    for n in range(1, 7):
        out.append(("OSD_DPI_STAGE_%d.png" % n, 164 + n, "OSD_DPI_STAGE_%d" % n, (lambda n=n: stage_picture(n)),
                    "DPI STAGE, crosshair, large %d, %d of 6 bars lit" % (n, n)))
    out.append(("OSD_DPI_X.png", 191, "OSD_DPI_X", lambda: resolution_picture("X"),
                "RESOLUTION X AXIS, empty value field (digits copied in), unlit bar 0-5000"))
    out.append(("OSD_DPI_Y.png", 172, "OSD_DPI_Y", lambda: resolution_picture("Y"),
                "RESOLUTION Y AXIS, empty value field (digits copied in), unlit bar 0-5000"))
    for d in range(10):
        out.append(("OSD_DIGIT_%d.png" % d, 200 + d, "digit sprite %d" % d, (lambda d=d: digit_sprite(d)),
                    "sprite [%d]: opaque value field (260-396 x 77-115) with %d%d00, lit bar; else transparent" % (d, d, d)))
    for k in range(11):
        res = 196 + k if k < 4 else 210 + (k - 4)
        lo, hi = 5 * k, 5 * k + 4
        span = "values %d-%d" % (lo, hi) if k < 10 else "values 50 and above"
        out.append(("OSD_DIAL_%02d.png" % k, res, "dial sprite [%d]" % (10 + k), (lambda k=k: dial_sprite(k)),
                    "%d of 10 dial segments lit and pointer (%s); else transparent" % (k, span)))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    rows = []
    for fname, res, name, build, what in pictures():
        img = build()
        A.save_png(img, os.path.join(OUT, fname))
        rows.append("%-24s %4d  %-20s %dx%d  %s" % (fname, res, name, img.size[0], img.size[1], what))
    assert len(rows) == 43
    head = ("# OSD popup pictures: RGBA PNG, resource type \"PNG\".\n"
            "# file                    res   name                 size     shows\n")
    with open(os.path.join(OUT, "pictures.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(head + "\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
