#!/usr/bin/env python3
# Generates the settings page's skin into art/setting/skins/: the three skin files
# "skin_main.ini" (page frame), "skin_steeings.ini" (audio view) and "skin_color.ini" (lighting
# view), each with its whole-page pictures per button state (1000 x 650, the launcher's outline,
# pure white outside), and the pictures with fixed names: slider thumbs, marker thumbs and the
# colour-field shape. The page cuts every control's state pictures out of the whole-page pictures
# at the control's rectangle, so each control's look is painted inside its own rectangle only.
#
# Formats follow the loader that reads each picture: what goes through the OLE picture loader
# (the page mask, the audio "Disabled" picture, the lighting "Main" and "Over" pictures, the
# colour-field mask, the marker thumbs) is 24-bit BMP or baseline JPEG; everything read through
# GDI+ only is PNG. Masks are lossless BMP. Labels are drawn into the pictures; the few buttons
# that draw their own text (profile name, preset name, save and delete) get an empty field.
#
# Run it through art/generate.sh (or "python3 art/gen_page.py" from the repository root); it needs
# Python 3 with PIL (Debian package python3-pil) and the DejaVu fonts (fonts-dejavu-core).
# Deterministic: no randomness, no time stamps.
import colorsys
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402
import gen_hubvane as H  # noqa: E402
from PIL import Image, ImageDraw  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "setting", "skins")
W, H_ = H.MAIN_W, H.MAIN_H
STATES = ("Main", "Over", "Down", "Disabled")

# Fixed places the page's code uses.
PROFILE_FRAME = (5, 155, 197, 135)  # x, y, width, height
PALETTE = (636, 252, 923, 300)  # left, top, right, bottom (right and bottom exclusive, as the page's rectangles)
LIGHTING_REDRAW = (634, 180, 923, 434)  # backgrounds of the lighting states differ only here
FIELD_REDRAW = (644, 446, 916, 475)  # where the colour fields are placed and redrawn
# Lighting state: (colour fields shown, shift to the right in pixels).
FIELD_STATES = {2: (4, 60), 4: (2, 100), 5: (5, 40), 6: (7, 0)}
FIELD_PITCH = 40
CONTENT = (212, 68, 997, 609)  # the views' area inside the page frame

# Fixed picture names.
THUMB = "Adjusting rail_normal.png"
THUMB_OVER = "Adjusting rail_over.png"
FIELD_MASK = "ColorBtn_Mask.bmp"
MARKER_OFF = "arrow_down.jpg"
MARKER_ON = "arrow_down(1).jpg"
THUMB_W, THUMB_H = 24, 14
MARKER_W, MARKER_H = 7, 20

# Picture files per skin file and state key.
FILES = {
    "skin_main.ini": {"Main": "page_main.png", "Over": "page_over.png", "Down": "page_down.png",
                      "Disabled": "page_disabled.png", "Mask": "page_mask.bmp"},
    "skin_steeings.ini": {"Main": "audio_main.png", "Over": "audio_over.png", "Down": "audio_down.png",
                          "Disabled": "audio_disabled.bmp"},
    "skin_color.ini": {"Main": "color_main.bmp", "Over": "color_over.bmp", "Down": "color_down.png",
                       "Disabled": "color_disabled.png", "Main2": "color_bg_effects.png",
                       "Main3": "color_bg_off.png", "Main4": "color_bg_static.png"},
}


class C:
    """One skin entry: section, key, rectangle, look, drawn label, text written to the skin value."""

    def __init__(self, section, key, x, y, w, h, kind, label="", text=None, view="page", **kw):
        self.section, self.key = section, key
        self.x, self.y, self.w, self.h = x, y, w, h
        self.kind, self.label = kind, label
        self.text = label.title() if text is None else text
        self.view = view
        self.extra = kw

    @property
    def rect(self):
        return (self.x, self.y, self.x + self.w, self.y + self.h)


def main_controls():
    D, B = "DEVICE_BUTTON", "BUTTONPOS"
    return [
        C(D, 1, 560, 18, 28, 28, "icon", "<", text="Previous"),
        C(D, 2, 716, 18, 28, 28, "icon", ">", text="Next"),
        C(B, 1, 700, 616, 90, 28, "red", "OK"),
        C(B, 2, 796, 616, 90, 28, "grey", "CANCEL"),
        C(B, 3, 604, 616, 90, 28, "grey", "APPLY"),
        C(B, 11, 222, 74, 150, 34, "tab", "AUDIO"),
        C(B, 12, 378, 74, 150, 34, "tab", "LIGHTING"),
        C(B, 65, 232, 130, 130, 30, "tab", "KEYS A", view="key"),
        C(B, 66, 368, 130, 130, 30, "tab", "KEYS B", view="key"),
        C(B, 79, 780, 18, 100, 28, "grey", "WEB SITE"),
        C(B, 83, 232, 176, 266, 80, "drop", "DROP A FUNCTION HERE", text="Drop", view="key"),
        C(B, 78, 5, 336, 197, 30, "grey", "MANAGE PROFILES"),
        C(B, 29, 900, 18, 36, 28, "icon", "min", text="Minimize"),
        C(B, 30, 940, 18, 36, 28, "icon", "close", text="Close"),
        C(B, 68, 5, 298, 197, 30, "field", text="Profile"),
        C(B, 32, 18, 116, 172, 30, "static", text="Highlight"),
    ]


BANDS = ("31", "62", "125", "250", "500", "1K", "2K", "4K", "8K", "16K")
PRESET_NAMES = ("GAME", "FLAT", "BASS", "FPS", "RPG", "MOBA", "MOVIE", "MUSIC", "VOICE", "POP", "ROCK", "JAZZ")
EQ_SLIDER_Y, EQ_SLIDER_H = 284, 224
LEVEL_SLIDER_Y, LEVEL_SLIDER_H = 300, 208


def audio_controls():
    B, S = "BUTTONPOS", "SLIDERS"
    cs = [
        C(B, 1, 722, 150, 128, 30, "toggle", "ON", view="audio"),
        C(B, 2, 856, 150, 128, 30, "toggle", "OFF", view="audio"),
        C(B, 3, 722, 222, 128, 30, "toggle", "ON", view="audio"),
        C(B, 4, 856, 222, 128, 30, "toggle", "OFF", view="audio"),
        C(B, 5, 936, 120, 48, 20, "badge", "7.1", view="audio"),
        C(B, 6, 878, 540, 88, 28, "toggle", "MUTE", view="audio", normal="Disabled"),
    ]
    for i, name in enumerate(PRESET_NAMES):
        cs.append(C(B, 7 + i, 232 + 76 * (i % 6), 146 + 34 * (i // 6), 72, 28, "toggle", name, view="audio",
                    normal="Disabled"))
    cs += [
        C(B, 19, 232, 222, 84, 28, "toggle", "MANUAL", view="audio", normal="Disabled"),
        C(B, 20, 322, 222, 150, 28, "field", text="Preset", view="audio", normal="Over"),
        C(B, 21, 478, 222, 96, 28, "grey", "NEW", view="audio"),
        C(B, 22, 580, 222, 52, 28, "plain", text="Save", view="audio"),
        C(B, 23, 638, 222, 52, 28, "plain", text="Delete", view="audio"),
    ]
    for b in range(10):
        cs.append(C(S, 1 + b, 268 + 44 * b, EQ_SLIDER_Y, THUMB_W, EQ_SLIDER_H, "slider", text="Band", view="audio",
                    range=40))
    cs.append(C(S, 11, 774, LEVEL_SLIDER_Y, THUMB_W, LEVEL_SLIDER_H, "slider", text="Mic", view="audio", range=100))
    cs.append(C(S, 12, 910, LEVEL_SLIDER_Y, THUMB_W, LEVEL_SLIDER_H, "slider", text="Monitor", view="audio",
                range=100))
    return cs


EFFECTS = ("STATIC", "BREATHING", "OFF", "DUAL FLASH", "CYCLE", "WAVE")
PRESET_COLOURS = ((255, 255, 255), (220, 9, 26), (255, 62, 20), (250, 237, 0), (149, 198, 28), (0, 154, 92),
                  (0, 160, 234), (0, 90, 204), (29, 32, 137), (123, 59, 146))
MARKER_ROWS = (378, 398, 418)
FIELD_X0, FIELD_Y, FIELD_W, FIELD_H = 646, 448, 28, 26


def color_controls():
    B, S = "BUTTONPOS", "SLIDERS"
    cs = []
    for i, name in enumerate(EFFECTS):
        cs.append(C(B, 1 + i, 232 + 190 * (i % 2), 152 + 52 * (i // 2), 180, 44, "mode", name, view="light"))
    cs += [
        C(B, 12, 232, 118, 180, 26, "label", "EFFECT", view="light"),
        C(B, 13, 636, 80, 180, 26, "label", "COLOR", view="light"),
        C(B, 14, 636, 196, 48, 24, "label", "SPEED", view="light"),
    ]
    for i, (name, rgb) in enumerate(zip(("Red", "Green", "Blue"), ((230, 40, 48), (40, 200, 80), (50, 120, 240)))):
        cs.append(C(S, 1 + i, 656, MARKER_ROWS[i], 214, MARKER_H, "marker", text=name, view="light", colour=rgb))
    cs.append(C(S, 4, 688, 198, 226, MARKER_H, "marker", text="Speed", view="light", colour=(222, 32, 46)))
    cs.append(C(B, 16, 636, 112, 287, 56, "preview", text="Preview", view="light"))
    for i, rgb in enumerate(PRESET_COLOURS):
        cs.append(C("COLORBUTTONPOS", 1 + i, 637 + 29 * i, 314, 24, 24, "swatch", text="Color", view="light",
                    colour=rgb))
    for n in range(1, 8):
        cs.append(C("COLORBUTTONPOS2", n, FIELD_X0 + FIELD_PITCH * (n - 1), FIELD_Y, FIELD_W, FIELD_H, "fieldslot",
                    text="Field", view="light"))
    for n in range(11, 17):
        cs.append(C("COLORBUTTONPOS2", n, FIELD_X0 + FIELD_PITCH * (n - 10), 482, FIELD_W, 6, "pip", text="Step",
                    view="light"))
    for i in range(3):
        cs.append(C("EDITINFO", 1 + i, 880, MARKER_ROWS[i] + 1, 40, 18, "edit", text="Edit", view="light"))
    return cs


# ---------------------------------------------------------------------------------------------
# Looks. Each is painted on a canvas of the control's own size that starts as the background
# under it; the result replaces exactly that rectangle.

def text_mask(sh, cx, cy, s, kind, size, spacing=1):
    return sh.text((cx, cy), s, kind, size, "mm", spacing=spacing)


def plate(img, sh, w, h, top, bottom, edge, r=4):
    A.paint(img, edge, sh.rrect((0, 0, w, h), r))
    A.paint(img, A.vgradient((w, h), top, bottom), sh.rrect((1, 1, w - 1, h - 1), r - 1))


def look(c, state, img):
    """Paints control c in state ("Main", "Over", "Down", "Disabled") onto img (RGBA, c's size)."""
    w, h = img.size
    sh = A.Shapes(w, h)
    k = c.kind
    lab = c.label
    if k in ("red", "grey", "toggle", "plain"):
        red = k == "red"
        if state == "Disabled":
            plate(img, sh, w, h, (44, 47, 54), (34, 36, 42), (62, 66, 76))
            col = (104, 108, 118)
        elif state == "Down" and k == "toggle":
            A.paint(img, A.RED, A.blur(sh.rrect((2, 2, w - 2, h - 2), 4), 3), 0.6)
            plate(img, sh, w, h, (200, 30, 44), (120, 12, 24), A.RED_HI)
            col = A.TEXT
        elif state == "Down":
            plate(img, sh, w, h, (24, 25, 30) if not red else (96, 8, 16), (40, 42, 48) if not red else (132, 14, 26),
                  (96, 102, 114) if not red else A.RED)
            col = (210, 212, 218)
        elif state == "Over":
            if red:
                plate(img, sh, w, h, (236, 52, 64), (156, 18, 30), A.RED_HI)
            else:
                plate(img, sh, w, h, (78, 83, 95), (52, 56, 64), A.RED)
            col = (255, 255, 255)
        else:
            if red:
                plate(img, sh, w, h, (178, 24, 36), (108, 10, 20), (206, 40, 52))
            else:
                plate(img, sh, w, h, (58, 62, 72), (38, 41, 48), (88, 94, 106))
            col = A.TEXT if red else (214, 217, 224)
        if state != "Disabled" and state != "Down":
            A.paint(img, (255, 255, 255), A.subtract(sh.rrect((1, 1, w - 1, h - 1), 3),
                                                     sh.rrect((1, 2, w - 1, h - 1), 3)), 0.18)
        if lab:
            A.paint(img, col, text_mask(sh, w / 2.0, h / 2.0 + 0.5, lab, "condbold", 12))
    elif k == "icon":
        if state == "Over":
            plate(img, sh, w, h, (70, 75, 86), (46, 50, 58), A.RED)
        elif state == "Down":
            plate(img, sh, w, h, (110, 12, 22), (150, 18, 30), A.RED_HI)
        elif state == "Disabled":
            plate(img, sh, w, h, (34, 36, 42), (26, 28, 32), (50, 54, 62))
        else:
            plate(img, sh, w, h, (46, 50, 58), (30, 32, 38), (76, 82, 94))
        col = (96, 100, 110) if state == "Disabled" else (236, 238, 242)
        cx, cy = w / 2.0, h / 2.0
        if lab == "<":
            A.paint(img, col, sh.line([(cx + 3, cy - 6), (cx - 3, cy), (cx + 3, cy + 6)], 2.4))
        elif lab == ">":
            A.paint(img, col, sh.line([(cx - 3, cy - 6), (cx + 3, cy), (cx - 3, cy + 6)], 2.4))
        elif lab == "min":
            A.paint(img, col, sh.line([(cx - 6, cy + 4), (cx + 6, cy + 4)], 2.2))
        else:
            A.paint(img, col, A.union(sh.line([(cx - 5, cy - 5), (cx + 5, cy + 5)], 2.2),
                                      sh.line([(cx - 5, cy + 5), (cx + 5, cy - 5)], 2.2)))
    elif k == "tab":
        if state == "Down":
            A.paint(img, A.vgradient((w, h), (58, 30, 36), (34, 18, 22)), sh.rrect((0, 0, w, h + 6), 5))
            A.paint(img, A.RED, sh.polygon([(0, h - 3), (w, h - 3), (w, h), (0, h)]))
            A.paint(img, A.RED, A.blur(sh.polygon([(4, h - 3), (w - 4, h - 3), (w - 4, h), (4, h)]), 3), 0.8)
            col = (255, 255, 255)
        elif state == "Over":
            A.paint(img, A.vgradient((w, h), (50, 54, 62), (32, 34, 40)), sh.rrect((0, 0, w, h + 6), 5))
            A.paint(img, (150, 40, 50), sh.polygon([(0, h - 2), (w, h - 2), (w, h), (0, h)]))
            col = (255, 255, 255)
        elif state == "Disabled":
            col = (80, 84, 92)
        else:
            A.paint(img, A.vgradient((w, h), (38, 41, 48), (26, 28, 33)), sh.rrect((0, 0, w, h + 6), 5))
            col = (170, 176, 186)
        A.paint(img, col, text_mask(sh, w / 2.0, h / 2.0, lab, "condbold", 14, 2))
    elif k == "drop":
        dash = Image.new("L", (w, h), 0)
        d = ImageDraw.Draw(dash)
        for x in range(0, w, 10):
            d.line((x, 0, x + 5, 0), fill=255)
            d.line((x, h - 1, x + 5, h - 1), fill=255)
        for y in range(0, h, 10):
            d.line((0, y, 0, y + 5), fill=255)
            d.line((w - 1, y, w - 1, y + 5), fill=255)
        A.paint(img, (20, 21, 25), sh.rrect((1, 1, w - 1, h - 1), 4))
        A.paint(img, A.RED if state == "Over" else (110, 116, 128), dash)
        A.paint(img, (190, 194, 202), text_mask(sh, w / 2.0, h / 2.0, lab, "condbold", 13, 1))
    elif k == "field":
        edge = A.RED if state in ("Over", "Down") else (70, 75, 86)
        if state == "Disabled":
            plate(img, sh, w, h, (28, 29, 33), (24, 25, 29), (48, 51, 58), 3)
        else:
            plate(img, sh, w, h, (16, 17, 20), (26, 28, 33), edge, 3)
        arrow = (110, 114, 124) if state == "Disabled" else (A.RED_HI if state != "Main" else (200, 204, 212))
        A.paint(img, arrow, sh.polygon([(w - 18, h / 2.0 - 3), (w - 8, h / 2.0 - 3), (w - 13, h / 2.0 + 3)]))
        A.paint(img, (50, 54, 62), sh.polygon([(w - 25, 5), (w - 24, 5), (w - 24, h - 5), (w - 25, h - 5)]))
    elif k == "badge":
        on = state == "Down"
        A.paint(img, A.RED if on else (84, 90, 102), sh.rrect((0, 0, w, h), 4))
        A.paint(img, (150, 14, 26) if on else (22, 24, 28), sh.rrect((1, 1, w - 1, h - 1), 3))
        A.paint(img, A.TEXT if on or state == "Over" else (150, 156, 166), text_mask(sh, w / 2.0, h / 2.0, lab,
                                                                                     "condbold", 11))
    elif k == "static":
        pass  # a highlight that looks like the background in every state
    elif k == "mode":
        if state == "Down":
            A.paint(img, A.RED, A.blur(sh.rrect((2, 2, w - 2, h - 2), 6), 4), 0.7)
            plate(img, sh, w, h, (72, 16, 24), (40, 10, 16), A.RED_HI, 6)
            A.paint(img, A.RED_HI, sh.rrect((10, h / 2.0 - 5, 20, h / 2.0 + 5), 2))
            col = (255, 255, 255)
        elif state == "Over":
            plate(img, sh, w, h, (62, 66, 76), (40, 43, 50), A.RED, 6)
            A.paint(img, (120, 40, 48), sh.rrect((10, h / 2.0 - 5, 20, h / 2.0 + 5), 2))
            col = (255, 255, 255)
        elif state == "Disabled":
            plate(img, sh, w, h, (36, 38, 44), (30, 32, 36), (54, 58, 66), 6)
            col = (96, 100, 110)
        else:
            plate(img, sh, w, h, (46, 50, 58), (30, 32, 38), (76, 82, 94), 6)
            A.paint(img, (70, 74, 84), sh.rrect((10, h / 2.0 - 5, 20, h / 2.0 + 5), 2))
            col = (206, 210, 218)
        A.paint(img, col, sh.text((30, h / 2.0), lab, "condbold", 14, "lm", spacing=1))
    elif k == "label":
        col = A.RED_HI if state in ("Over", "Down") else (200, 204, 212)
        spacing = 2 if A.text_width(lab, "condbold", 13, 2) <= w else 0.5
        A.paint(img, col, sh.text((0, h / 2.0), lab, "condbold", 13, "lm", spacing=spacing))
        tw = A.text_width(lab, "condbold", 13, spacing)
        if tw + 10 < w:
            A.paint(img, A.RED, sh.rrect((tw + 8, h / 2.0 - 1, w, h / 2.0 + 1), 1), 0.7)
    elif k == "swatch":
        on = state in ("Over", "Down")
        A.paint(img, (255, 255, 255) if on else (90, 96, 108), sh.rrect((0, 0, w, h), 4))
        A.paint(img, (14, 15, 18), sh.rrect((1, 1, w - 1, h - 1), 3))
        inset = 3 if state != "Down" else 4
        fill = c.extra["colour"] if state != "Disabled" else A.lerp(c.extra["colour"], (40, 42, 48), 0.7)
        A.paint(img, fill, sh.rrect((inset, inset, w - inset, h - inset), 2))
    elif k == "pip":
        col = {"Main": (58, 62, 72), "Over": A.RED_HI, "Down": A.RED, "Disabled": (40, 42, 48)}[state]
        A.paint(img, col, sh.rrect((4, 1, w - 4, h - 1), 2))
    elif k == "fieldslot":
        pass  # the field paints its own swatch; its pictures are the strip under it
    elif k == "marker":
        rail(img, c, state == "Over")
    elif k == "slider":
        slider_rail(img, c)
    return img


def rail(img, c, lit):
    """Marker rail (normal picture) or its fill (the "Over" picture): a groove across the middle."""
    w, h = img.size
    sh = A.Shapes(w, h)
    groove = sh.rrect((0, h / 2.0 - 3, w, h / 2.0 + 3), 3)
    if lit:
        rgb = c.extra["colour"]
        A.paint(img, A.hgradient((w, h), A.lerp(rgb, (0, 0, 0), 0.55), rgb), groove)
        A.paint(img, (255, 255, 255), sh.rrect((1, h / 2.0 - 2, w - 1, h / 2.0 - 1), 1), 0.25)
    else:
        A.paint(img, (62, 66, 76), groove)
        A.paint(img, (10, 11, 13), sh.rrect((1, h / 2.0 - 2, w - 1, h / 2.0 + 2), 2))


def slider_rail(img, c):
    """Vertical groove of an audio slider with its ticks; value 0 (most gain, full level) at the top."""
    w, h = img.size
    sh = A.Shapes(w, h)
    top, bottom = THUMB_H / 2.0, h - THUMB_H / 2.0
    rng = c.extra["range"]
    ticks = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(ticks)
    step = 4 if rng == 40 else 10
    for v in range(0, rng + 1, step):
        y = int(round(top + (bottom - top) * v / rng))
        major = v in (0, rng) or (rng == 40 and v == 20) or (rng == 100 and v == 50)
        d.line((2 if major else 5, y, w - 3 if major else w - 6, y), fill=150 if major else 70)
    A.paint(img, (120, 126, 138), ticks)
    A.paint(img, (62, 66, 76), sh.rrect((w / 2.0 - 3, top - 2, w / 2.0 + 3, bottom + 2), 3))
    A.paint(img, (8, 9, 11), sh.rrect((w / 2.0 - 2, top - 1, w / 2.0 + 2, bottom + 1), 2))
    if rng == 40:  # flat line
        y = top + (bottom - top) / 2.0
        A.paint(img, A.RED, sh.rrect((2, y - 1, w - 2, y + 1), 1), 0.8)


# ---------------------------------------------------------------------------------------------
# Backgrounds.

def frame_base():
    """The launcher's frame (header, sidebar with the profile frame, footer, outline) with an empty
    view area, on which every view paints its own content."""
    img = H.main_background().convert("RGBA")
    x0, y0, x1, y1 = CONTENT
    sh = A.Shapes(W, H_)
    area = A.vgradient((W, H_), (24, 26, 31), (13, 14, 17), y0, y1).convert("RGBA")
    A.paint(area, (255, 255, 255), H.carbon((W, H_)))
    A.paint(area, A.RED_DEEP, A.blur(sh.ellipse((560, -260, 1260, 300)), 80), 0.45)
    img.paste(area.crop(CONTENT), (x0, y0))
    # Tab strip line under the tabs.
    A.paint(img, (58, 63, 72), sh.polygon([(x0, 108), (x1, 108), (x1, 109), (x0, 109)]))
    # Device name between the device buttons, and the sidebar's captions.
    A.paint(img, A.TEXT, sh.text((652, 32), "VELMARO PRO", "condbold", 14, "mm", spacing=1))
    A.paint(img, A.TEXT_FAINT, sh.text((103.5, 380), "KALVOR QEV SYSTEM", "condbold", 10, "mm", spacing=2))
    return img


def panel(img, sh, box, title=None):
    x0, y0, x1, y1 = box
    A.paint(img, (0, 0, 0), A.blur(sh.rrect((x0 + 2, y0 + 4, x1 + 2, y1 + 4), 6), 6), 0.5)
    A.paint(img, (56, 60, 70), sh.rrect(box, 6))
    A.paint(img, A.vgradient(img.size, (30, 32, 38), (19, 20, 24), y0, y1), sh.rrect((x0 + 1, y0 + 1, x1 - 1, y1 - 1), 5))
    if title:
        A.paint(img, A.TEXT_DIM, sh.text((x0 + 12, y0 + 14), title, "condbold", 12, "lm", spacing=2))


def audio_base():
    img = frame_base()
    sh = A.Shapes(W, H_)
    panel(img, sh, (222, 116, 700, 600), "EQUALIZER")
    panel(img, sh, (712, 116, 992, 270), None)
    panel(img, sh, (712, 280, 992, 600), None)
    A.paint(img, A.TEXT_DIM, sh.text((724, 130), "VIRTUAL SURROUND", "condbold", 12, "lm", spacing=2))
    A.paint(img, A.TEXT_DIM, sh.text((724, 204), "NOISE CANCELLATION", "condbold", 12, "lm", spacing=2))
    A.paint(img, A.TEXT_DIM, sh.text((724, 294), "LEVELS", "condbold", 12, "lm", spacing=2))
    top = EQ_SLIDER_Y + THUMB_H / 2.0
    bottom = EQ_SLIDER_Y + EQ_SLIDER_H - THUMB_H / 2.0
    for v, s in ((0, "+"), (20, "0"), (40, "\u2212")):
        A.paint(img, A.TEXT_DIM, sh.text((246, top + (bottom - top) * v / 40.0), s, "bold", 13, "mm"))
    A.paint(img, A.TEXT_FAINT, sh.text((246, top - 22), "dB", "condbold", 10, "mm"))
    grid = Image.new("L", (W, H_), 0)
    d = ImageDraw.Draw(grid)
    for v in range(0, 41, 10):
        y = int(round(top + (bottom - top) * v / 40.0))
        d.line((260, y, 690, y), fill=28 if v != 20 else 60)
    A.paint(img, (160, 166, 178), grid)
    for b, name in enumerate(BANDS):
        cx = 268 + 44 * b + THUMB_W / 2.0
        A.paint(img, (200, 204, 212), sh.text((cx, EQ_SLIDER_Y + EQ_SLIDER_H + 14), name, "condbold", 12, "mm"))
    A.paint(img, A.TEXT_FAINT, sh.text((461, EQ_SLIDER_Y + EQ_SLIDER_H + 34), "FREQUENCY (Hz)", "condbold", 10, "mm",
                                       spacing=2))
    for cx, name in ((786, "MIC"), (922, "MONITOR")):
        A.paint(img, (200, 204, 212), sh.text((cx, LEVEL_SLIDER_Y + LEVEL_SLIDER_H + 44), name, "condbold", 12, "mm",
                                              spacing=1))
        A.paint(img, A.TEXT_FAINT, sh.text((cx - 26, LEVEL_SLIDER_Y + THUMB_H / 2.0), "100", "condbold", 10, "rm"))
        A.paint(img, A.TEXT_FAINT, sh.text((cx - 26, LEVEL_SLIDER_Y + LEVEL_SLIDER_H - THUMB_H / 2.0), "0", "condbold",
                                           10, "rm"))
    mic_icon(img, sh, 786, LEVEL_SLIDER_Y + LEVEL_SLIDER_H + 22)
    speaker_icon(img, sh, 922 - 44, LEVEL_SLIDER_Y + LEVEL_SLIDER_H + 22)
    return img


def mic_icon(img, sh, cx, cy):
    A.paint(img, A.TEXT_DIM, A.union(sh.rrect((cx - 3, cy - 8, cx + 3, cy + 3), 3),
                                     sh.arc((cx - 6, cy - 6, cx + 6, cy + 6), 0, 180, 1.6),
                                     sh.line([(cx, cy + 6), (cx, cy + 9)], 1.6)))


def speaker_icon(img, sh, cx, cy):
    A.paint(img, A.TEXT_DIM, sh.polygon([(cx - 6, cy - 3), (cx - 2, cy - 3), (cx + 3, cy - 8), (cx + 3, cy + 8),
                                         (cx - 2, cy + 3), (cx - 6, cy + 3)]))


def main_page_base():
    img = frame_base()
    sh = A.Shapes(W, H_)
    H.headset_art(img, sh, 700, 400, 150)
    return img


def palette(kind):
    """The colour palette: hue across, pale at the top to deep at the bottom; every pixel is a colour
    the page takes (not white, at least 350 as 0x00BBGGRR). kind "off": a dimmed grey version."""
    x0, y0, x1, y1 = PALETTE
    w, h = x1 - x0, y1 - y0
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        t = y / float(h - 1)
        sat = 0.3 + 0.7 * min(1.0, t * 2)
        val = 1.0 if t <= 0.5 else 1.0 - 0.6 * (t - 0.5) * 2
        for x in range(w):
            r, g, b = colorsys.hsv_to_rgb(x / float(w), sat, val)
            rgb = [max(6, min(250, int(round(v * 255)))) for v in (r, g, b)]
            if kind == "off":
                lv = int(round(0.3 * rgb[0] + 0.59 * rgb[1] + 0.11 * rgb[2]))
                lv = 30 + lv * 70 // 255
                rgb = [lv, lv, lv]
            px[x, y] = tuple(rgb)
    return img


def color_base(kind):
    """Lighting backgrounds: "effects" (states with colour fields), "static" (state 1: speed dimmed),
    "off" (state 3: colour controls dimmed); they differ only inside LIGHTING_REDRAW. kind "main"
    is the picture the lighting controls' normal pictures come from (the effects background)."""
    img = frame_base()
    sh = A.Shapes(W, H_)
    panel(img, sh, (222, 116, 612, 600), None)
    panel(img, sh, (626, 72, 934, 520), None)
    H.headset_art(img, sh, 417, 440, 130)
    A.paint(img, A.TEXT_FAINT, sh.text((417, 572), "HEADSET LIGHTING", "condbold", 11, "mm", spacing=3))
    # Preview area: a dark well (the page fills it with the colour).
    A.paint(img, (8, 9, 11), sh.rrect((635, 111, 924, 169), 3))
    A.paint(img, A.TEXT_FAINT, sh.text((779.5, 140), "PREVIEW", "condbold", 11, "mm", spacing=3))
    # Speed scale.
    A.paint(img, A.TEXT_FAINT, sh.text((688, 228), "SLOW", "condbold", 9, "lm", spacing=1))
    A.paint(img, A.TEXT_FAINT, sh.text((914, 228), "FAST", "condbold", 9, "rm", spacing=1))
    # Palette with a frame.
    x0, y0, x1, y1 = PALETTE
    # The frame is a colour too (not white, above 350), for a page that tests the corners inclusively.
    A.paint(img, (70, 75, 86), sh.rrect((x0 - 2, y0 - 2, x1 + 2, y1 + 2), 2))
    img.paste(palette("off" if kind == "off" else "on"), (x0, y0))
    A.paint(img, A.TEXT_FAINT, sh.text((x0, 241), "PICK A COLOR", "condbold", 9, "lm", spacing=2))
    A.paint(img, A.TEXT_FAINT, sh.text((x0, 366), "RGB", "condbold", 9, "lm", spacing=2))
    for i, ch in enumerate("RGB"):
        A.paint(img, (200, 204, 212), sh.text((646, MARKER_ROWS[i] + 10), ch, "condbold", 12, "mm"))
    # Colour sequence strip: uniform across, so a field looks the same at any shift.
    A.paint(img, A.vgradient((W, H_), (14, 15, 18), (24, 26, 31), FIELD_REDRAW[1], FIELD_REDRAW[3]),
            sh.polygon([(640, FIELD_REDRAW[1]), (920, FIELD_REDRAW[1]), (920, FIELD_REDRAW[3]),
                        (640, FIELD_REDRAW[3])]))
    A.paint(img, A.TEXT_FAINT, sh.text((780, 504), "COLOR SEQUENCE", "condbold", 9, "mm", spacing=2))
    if kind in ("static", "off"):
        dim(img, (684, 220, 918, 236))  # the scale; the marker itself shows its disabled thumb
    if kind == "off":
        # The preset colours and the edits are hidden in this state; the markers stay.
        dim(img, (636, 236, 923, 250))
        dim(img, (636, 346, 923, 366))
        for i in range(3):
            dim(img, (638, MARKER_ROWS[i] + 2, 654, MARKER_ROWS[i] + 18))
        A.paint(img, (150, 156, 166), sh.text((779.5, 326), "LIGHTING OFF", "condbold", 12, "mm", spacing=3))
    return img


def dim(img, box):
    """Darkens box, kept inside the area the page redraws on a lighting state change."""
    rx0, ry0, rx1, ry1 = LIGHTING_REDRAW
    x0, y0, x1, y1 = max(box[0], rx0), max(box[1], ry0), min(box[2], rx1), min(box[3], ry1)
    box = (x0, y0, x1, y1)
    region = img.crop(box).convert("RGB")
    region = Image.blend(region, Image.new("RGB", region.size, (20, 21, 25)), 0.7)
    img.paste(region.convert("RGBA"), (x0, y0))


# ---------------------------------------------------------------------------------------------

def finish(img):
    """RGB with pure white exactly outside the launcher's outline and never inside."""
    rgb = img.convert("RGB").point(lambda v: min(v, 254))
    return Image.composite(rgb, Image.new("RGB", (W, H_), (255, 255, 255)), H.shape_mask(W, H_, H.CUTS))


def paint_controls(base, controls, state, source_for=None):
    """base with every control painted in the look that the page cuts from this state's picture."""
    img = base.copy()
    for c in controls:
        if c.kind in ("edit", "preview"):
            continue
        st = source_for(c, state) if source_for else state
        canvas = img.crop(c.rect)
        look(c, st, canvas)
        img.paste(canvas, (c.x, c.y))
    return img


def normal_source(c, state):
    """Which look the state picture carries at c: buttons whose normal picture is cut from another
    state's picture carry the normal look there, so that they rest like the background."""
    src = c.extra.get("normal")
    if src == state:
        return "Main"
    if c.kind == "static":
        return "Main"
    return state


def skin_value(c):
    return "%s,%d,%d,%d,%d,%s,FALSE" % (c.kind.upper(), c.x, c.y, c.w, c.h, c.text)


def write_ini(name, screen, controls):
    lines = ["[Screen]"] + ["%s=%s" % (k, v) for k, v in screen.items()]
    sections = []
    for c in controls:
        if c.section not in sections:
            sections.append(c.section)
    for s in sections:
        lines += ["", "[%s]" % s]
        for c in sorted((c for c in controls if c.section == s), key=lambda c: c.key):
            lines.append("%d=%s" % (c.key, skin_value(c)))
    with open(os.path.join(OUT, name), "w", encoding="ascii", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def save(img, name):
    path = os.path.join(OUT, name)
    if name.endswith(".bmp"):
        A.save_bmp(img, path)
    elif name.endswith(".jpg"):
        img.convert("RGB").save(path, "JPEG", quality=95, subsampling=0, progressive=False, optimize=False)
    else:
        A.save_png(img, path)


def thumbs():
    out = {}
    for name, hot in ((THUMB, False), (THUMB_OVER, True)):
        sh = A.Shapes(THUMB_W, THUMB_H)
        img = A.transparent(THUMB_W, THUMB_H)
        body = sh.rrect((1, 1, THUMB_W - 1, THUMB_H - 1), 5)
        A.paint(img, (0, 0, 0), A.blur(sh.rrect((1, 2, THUMB_W - 1, THUMB_H), 5), 1.2), 0.7)
        A.paint(img, A.RED_HI if hot else (206, 40, 52), body)
        A.paint(img, A.vgradient((THUMB_W, THUMB_H), (255, 120, 126) if hot else (232, 60, 70),
                                 (170, 20, 32) if hot else (120, 12, 22)), sh.rrect((2, 2, THUMB_W - 2, THUMB_H - 2), 4))
        A.paint(img, (255, 255, 255), sh.rrect((5, THUMB_H / 2.0 - 1, THUMB_W - 5, THUMB_H / 2.0 + 1), 1),
                0.95 if hot else 0.8)
        out[name] = img
    for name, active in ((MARKER_ON, True), (MARKER_OFF, False)):
        # Copied opaquely onto the rail: a full-size bar with a point at the top.
        img = Image.new("RGB", (MARKER_W, MARKER_H), (10, 11, 13))
        d = ImageDraw.Draw(img)
        face = (240, 242, 246) if active else (92, 96, 106)
        d.rectangle((0, 4, MARKER_W - 1, MARKER_H - 1), fill=(40, 42, 48) if active else (30, 32, 36))
        d.rectangle((1, 5, MARKER_W - 2, MARKER_H - 2), fill=face)
        d.polygon([(0, 0), (MARKER_W - 1, 0), (MARKER_W // 2, 4)], fill=A.RED if active else (70, 74, 84))
        d.line((MARKER_W // 2, 7, MARKER_W // 2, MARKER_H - 4), fill=A.RED if active else (60, 64, 72))
        out[name] = img
    m = Image.new("L", (FIELD_W, FIELD_H), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, FIELD_W - 1, FIELD_H - 1), radius=6, fill=255)
    out[FIELD_MASK] = Image.composite(Image.new("RGB", m.size, (0, 0, 0)), Image.new("RGB", m.size, (255, 255, 255)), m)
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    page, audio, light = main_controls(), audio_controls(), color_controls()
    mask = H.main_mask()

    base = main_page_base()
    f = FILES["skin_main.ini"]
    save(mask, f["Mask"])
    for st in STATES:
        save(finish(paint_controls(base, page, st, normal_source)), f[st])
    write_ini("skin_main.ini", {k: f[k] for k in ("Mask", "Main", "Down", "Over", "Disabled")}, page)

    # The page controls also rest on the views' backgrounds.
    on_every_view = [c for c in page if c.view == "page"]
    framed = lambda img: paint_controls(img, on_every_view, "Main", normal_source)  # noqa: E731
    base = framed(audio_base())
    f = FILES["skin_steeings.ini"]
    for st in STATES:
        save(finish(paint_controls(base, audio, st, normal_source)), f[st])
    write_ini("skin_steeings.ini", {k: f[k] for k in ("Main", "Down", "Over", "Disabled")}, audio)

    f = FILES["skin_color.ini"]
    base = framed(color_base("main"))
    for st in STATES:
        save(finish(paint_controls(base, light, st)), f[st])
    hidden_when_off = ("swatch",)
    for key, kind in (("Main2", "effects"), ("Main3", "off"), ("Main4", "static")):
        shown = [c for c in light if not (kind == "off" and c.kind in hidden_when_off)]
        save(finish(paint_controls(framed(color_base(kind)), shown, "Main")), f[key])
    write_ini("skin_color.ini", {k: f[k] for k in ("Main", "Down", "Over", "Disabled", "Main2", "Main3", "Main4")},
              light)

    for name, img in thumbs().items():
        save(img, name)


if __name__ == "__main__":
    main()
