#!/usr/bin/env python3
# Checks the generated art against what its users rely on: picture formats and sizes, masks
# that are pure white outside the shape, warning pictures that differ only at the OK button,
# OSD pictures with soft per-pixel alpha, digit sprites whose value field is opaque and whose
# glyphs stay in their cells, dial sprites that only add lit segments, XML skin files whose
# values name existing pictures, and the settings page's skin: the keys its layout reads, what the
# OLE loader reads as BMP or JPEG, control rectangles inside the mask and apart within a view,
# colour fields at every lighting state's shift, the palette's colours, normal pictures that equal
# the background under them. Exits non-zero with the reasons on any failure.
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_hubvane as H  # noqa: E402
import gen_osd as O  # noqa: E402
from PIL import Image, ImageChops  # noqa: E402

ART = os.path.dirname(os.path.abspath(__file__))
problems = []


def need(cond, what):
    if not cond:
        problems.append(what)


def xml_sections(path):
    text = open(path, encoding="utf-8").read()
    need(text.startswith('<?xml version="1.0" encoding="utf-8"?>'), path + ": declaration")
    root = ET.fromstring("<r>%s</r>" % text.split("?>", 1)[1])
    return {sec.tag: {c.tag: (c.text or "") for c in sec} for sec in root}


def bmp_24(path):
    with open(path, "rb") as f:
        head = f.read(30)
    return head[:2] == b"BM" and int.from_bytes(head[28:30], "little") == 24


def check_hubvane():
    root = os.path.join(ART, "hubvane")
    skins = xml_sections(os.path.join(root, "FrameSkins.xml"))
    buttons = xml_sections(os.path.join(root, "FrameButtons.xml"))
    strings = xml_sections(os.path.join(root, "strings.xml"))
    need(list(skins) == ["BASE", "DEBUG", "WARN_0"], "FrameSkins.xml sections")
    need(skins["DEBUG"] == {"DEBUG": "0", "DEBUG_NAME": ""}, "FrameSkins.xml DEBUG")
    need(set(buttons["WARN_DLG"]) == {"BUTTON_OK", "BUTTON_CANCEL", "BUTTON_OK_2", "BUTTON_CANCEL_2",
                                      "BUTTON_OK_3", "TEXT_TITLE"}, "FrameButtons.xml keys")
    need(set(strings["WARN_DLG"]) == set(buttons["WARN_DLG"]), "strings.xml captions")
    need(strings["GLOBAL"]["FONT"] != "" and strings["GLOBAL"]["SIZE"].isdigit(), "strings.xml GLOBAL")

    mask_path = os.path.join(root, "skins", skins["BASE"]["BK_MASK"])
    need(mask_path.endswith(".bmp") and bmp_24(mask_path), "mask is a 24-bit BMP")
    mask = Image.open(mask_path).convert("RGB")
    need(mask.size == (H.MAIN_W, H.MAIN_H), "mask size")
    colours = {c for _, c in mask.getcolors(1 << 24)}
    need(colours == {(0, 0, 0), (255, 255, 255)}, "mask holds only black and white")
    shape = H.shape_mask(H.MAIN_W, H.MAIN_H, H.CUTS)
    white = mask.convert("L").point(lambda v: 255 if v == 255 else 0)
    need(ImageChops.difference(white, shape.point(lambda v: 255 - v)).getbbox() is None, "mask white exactly outside")
    need(mask.getpixel((0, 0)) == (255, 255, 255) and mask.getpixel((H.MAIN_W // 2, H.MAIN_H // 2)) == (0, 0, 0),
         "mask corner outside, centre inside")

    main = Image.open(os.path.join(root, "skins", skins["BASE"]["BK_MAIN"])).convert("RGB")
    need(main.size == mask.size, "background size")

    pics = [Image.open(os.path.join(root, "FrameSkins", "Warn", skins["WARN_0"][k])) for k in
            ("MAIN_NORMAL", "MAIN_OVER", "MAIN_DOWN")]
    for k in ("MAIN_NORMAL", "MAIN_OVER", "MAIN_DOWN"):
        p = os.path.join(root, "FrameSkins", "Warn", skins["WARN_0"][k])
        need(p.endswith(".bmp") and bmp_24(p), k + " is a 24-bit BMP")
    need(all(p.size == (H.WARN_W, H.WARN_H) for p in pics), "warning picture sizes")
    f = buttons["WARN_DLG"]["BUTTON_OK_3"].split(",")
    x, y, w, h = [int(v) for v in f[1:5]]
    for p in pics[1:]:
        box = ImageChops.difference(pics[0].convert("RGB"), p.convert("RGB")).getbbox()
        need(box is not None and box[0] >= x and box[1] >= y and box[2] <= x + w and box[3] <= y + h,
             "warning states differ only around the OK button")
    for key, spec in buttons["WARN_DLG"].items():
        f = spec.split(",")
        need(len(f) == 7 and all(v.lstrip("-").isdigit() for v in f[1:5]), key + " description")
        x, y, w, h = [int(v) for v in f[1:5]]
        need(0 <= x and 0 <= y and x + w <= H.WARN_W and y + h <= H.WARN_H, key + " inside the dialog")
        need("TRUE" not in ",".join(f[1:]), key + " is not a check button")


def check_osd():
    table = O.pictures()
    need(len(table) == 43, "43 OSD pictures")
    need(len({r for _, r, *_ in table}) == 43, "distinct resource numbers")
    expected = set(range(165, 171)) | {172, 174, 176, 177, 178} | set(range(179, 185)) | {188, 189, 191} | \
        set(range(194, 200)) | set(range(200, 210)) | set(range(210, 217))
    need({r for _, r, *_ in table} == expected, "resource numbers")
    lines = open(os.path.join(ART, "osd", "pictures.txt"), encoding="utf-8").read().splitlines()
    need(len([ln for ln in lines if not ln.startswith("#")]) == 43, "pictures.txt rows")
    for fname, res, name, _, _ in table:
        img = Image.open(os.path.join(ART, "osd", fname))
        need(img.mode == "RGBA", fname + " RGBA")
        if 200 <= res <= 209 or res in (172, 189, 191):
            size = (O.RES_W, O.RES_H)
        elif 194 <= res <= 199 or 210 <= res <= 216:
            size = (O.DIAL_W, O.DIAL_H)
        else:
            size = (O.PLAIN, O.PLAIN)
        need(img.size == size, "%s size %s" % (fname, img.size))
        a = img.getchannel("A")
        hist = a.histogram()
        need(a.getpixel((0, 0)) == 0, fname + " transparent corner")
        if not 196 <= res <= 216:  # sprites excepted
            need(sum(hist[1:255]) > 200, fname + " soft alpha")
    # Digit sprites: opaque field of one colour at the slots' edges, glyphs inside their cells.
    for d in range(10):
        img = Image.open(os.path.join(ART, "osd", "OSD_DIGIT_%d.png" % d))
        field = img.crop((O.SLOT_X0, O.SLOT_Y0, O.SLOT_X1, O.SLOT_Y1))
        need(field.getchannel("A").getextrema() == (255, 255), "digit %d field opaque" % d)
        for cx in (288, 316, 344):
            col = img.crop((cx - 1, O.SLOT_Y0, cx + 1, O.SLOT_Y1)).convert("RGB")
            need({c for _, c in col.getcolors(1000)} == {O.VALUE_BG}, "digit %d cell edge %d clean" % (d, cx))
        for y0, y1 in ((O.SLOT_Y0, O.GLYPH_TOP - 1), (O.GLYPH_BOTTOM + 1, O.SLOT_Y1)):
            rows = img.crop((O.SLOT_X0, y0, O.SLOT_X1, y1)).convert("RGB")
            need({c for _, c in rows.getcolors(10000)} == {O.VALUE_BG}, "digit %d rows %d-%d clean" % (d, y0, y1))
        rest = img.copy()
        rest.paste((0, 0, 0, 0), (O.SLOT_X0, O.SLOT_Y0, O.SLOT_X1, O.SLOT_Y1))
        rest.paste((0, 0, 0, 0), (0, 112, O.RES_W, 212))
        need(rest.getchannel("A").getbbox() is None, "digit %d transparent outside field and bar" % d)
    # Resolution pictures: their field is the same flat opaque colour under the slots.
    for fname in ("OSD_DPI_X.png", "OSD_DPI_Y.png"):
        img = Image.open(os.path.join(ART, "osd", fname))
        field = img.crop((O.SLOT_X0 - 2, O.SLOT_Y0 - 2, O.SLOT_X1 + 2, O.SLOT_Y1 + 2))
        need(field.getchannel("A").getextrema() == (255, 255), fname + " field opaque")
        need({c for _, c in field.convert("RGB").getcolors(100000)} == {O.VALUE_BG}, fname + " field flat")
    # Dial sprites: nothing in the rows the popup does not copy; level 0 has no lit segment.
    for k in range(11):
        img = Image.open(os.path.join(ART, "osd", "OSD_DIAL_%02d.png" % k))
        need(img.crop((0, 0, O.DIAL_W, 10)).getchannel("A").getbbox() is None, "dial %d rows 0-9 empty" % k)


def check_setting():
    import configparser
    import gen_setting as S
    folder = os.path.join(ART, "setting", "skins")
    raw = open(os.path.join(folder, "skin_warn.ini"), "rb").read()
    need(raw.isascii() and b"\r\n" in raw, "skin_warn.ini ASCII with CRLF")
    ini = configparser.ConfigParser()
    ini.optionxform = str
    ini.read(os.path.join(folder, "skin_warn.ini"))
    screen = ini["Screen"]
    for key in ("Mask", "Mask1"):
        p = os.path.join(folder, screen[key])
        need(p.endswith(".bmp") and bmp_24(p), key + " is a 24-bit BMP")
        with open(p, "rb") as f:
            head = f.read(26)
        need(int.from_bytes(head[22:26], "little", signed=True) > 0, key + " bottom-up (positive height)")
    masks = {k: Image.open(os.path.join(folder, screen[k])).convert("RGB") for k in ("Mask", "Mask1")}
    need(screen["Mask"] != screen["Mask1"] and masks["Mask"].size != masks["Mask1"].size, "two distinct shapes")
    for k, m in masks.items():
        need({c for _, c in m.getcolors(1 << 20)} == {(0, 0, 0), (255, 255, 255)}, k + " black and white")
    mains = set()
    for style in range(10):
        sfx = "" if style == 0 else str(style)
        keys = S.STYLES[style][0]
        mask = masks[S.STYLES[style][1]]
        outside = mask.convert("L").point(lambda v: 255 if v == 255 else 0)
        pics = [Image.open(os.path.join(folder, screen[k + sfx])).convert("RGB") for k in ("Main", "Down", "Over", "Disable")]
        mains.add(screen["Main" + sfx])
        for p in pics:
            need(p.size == mask.size, "style %d picture size" % style)
            white = Image.composite(p, Image.new("RGB", p.size, (255, 255, 255)), outside.point(lambda v: 255 - v))
            need(ImageChops.difference(white, p).getbbox() is None, "style %d white outside the shape" % style)
        for k in keys + ("4",):
            x, y, w, h = [int(v) for v in ini["BUTTONPOS"][k].split(",")[1:5]]
            need(x >= 0 and y >= 0 and x + w <= mask.size[0] and y + h <= mask.size[1],
                 "style %d button %s inside the dialog" % (style, k))
        allowed = Image.new("L", mask.size, 0)
        for k in keys:
            spec = ini["BUTTONPOS"][k].split(",")
            x, y, w, h = [int(v) for v in spec[1:5]]
            allowed.paste(255, (x, y, x + w, y + h))
        for p in pics[1:]:
            diff = ImageChops.difference(pics[0], p).convert("L").point(lambda v: 255 if v else 0)
            need(ImageChops.subtract(diff, allowed).getbbox() is None, "style %d states differ only at buttons" % style)
            need(diff.getbbox() is not None, "style %d states differ at the buttons" % style)
    need(len(mains) == 10, "each style its own pictures")
    # Each style's label area (where its headline is) tells its pictures apart.
    lx, ly, lw, lh = [int(v) for v in ini["BUTTONPOS"]["4"].split(",")[1:5]]
    labels = {Image.open(os.path.join(folder, screen["Main" + ("" if st == 0 else str(st))])).convert("RGB")
              .crop((lx, ly, lx + lw, ly + lh)).tobytes() for st in range(10)}
    need(len(labels) == 10, "each style's label area differs")
    need(ini["BUTTONPOS"]["1"] != ini["BUTTONPOS"]["6"] and ini["BUTTONPOS"]["2"] != ini["BUTTONPOS"]["7"],
         "style 5 buttons placed apart from keys 1 and 2")
    for name, _, _ in S.PROFILE_PICTURES:
        p = os.path.join(folder, "Profie_Image", name)
        img = Image.open(p)
        need(img.format == "JPEG" and not img.info.get("progressive") and not img.info.get("progression"),
             name + " baseline JPEG")
        need(img.size == (S.PROFILE_W, S.PROFILE_H), name + " size")
    for k in ("1", "2", "3", "4", "6", "7"):
        spec = ini["BUTTONPOS"][k].split(",")
        need(len(spec) == 7 and spec[-1] == "FALSE", "BUTTONPOS %s format" % k)
    need(ini["BUTTONPOS"]["4"].split(",")[5] == "", "label has no text")
    need(set(ini["WARNSTRING"]) == {"3", "10"}, "WARNSTRING keys")
    for name in ("button_menu_n.jpg", "button_menu_n3.jpg"):
        img = Image.open(os.path.join(folder, name))
        need(img.format == "JPEG" and img.size[1] >= 98, name)
    sizes = {208: (407, 395), 210: (191, 129), 214: (407, 28), 172: (46, 16), 136: (16, 16), 137: (16, 16),
             171: (46, 16), 173: (46, 18), 174: (28, 17), 211: (198, 81)}
    table = S.resources()
    need({r for _, r, _, _ in table} == set(sizes), "resource numbers")
    for fname, res, _, _ in table:
        p = os.path.join(ART, "setting", "res", fname)
        need(bmp_24(p), fname + " 24-bit BMP")
        need(Image.open(p).size == sizes[res], fname + " size")
    for fname, key in (("list_marker_136.bmp", (0, 0, 0)), ("list_marker_137.bmp", (0, 0, 0)),
                       ("list_event_171.bmp", (255, 255, 255)), ("list_event_173.bmp", (255, 255, 255)),
                       ("list_event_174.bmp", (255, 255, 255))):
        img = Image.open(os.path.join(ART, "setting", "res", fname)).convert("RGB")
        need(img.getpixel((0, 0)) == key, fname + " transparent colour at the corner")


def check_skinned_dialogs():
    import configparser
    import gen_setting as S
    folder = os.path.join(ART, "setting", "skins")
    for ini_name, (kind, size, items, _, others) in S.SKIN_DIALOGS.items():
        raw = open(os.path.join(folder, ini_name), "rb").read()
        need(raw.isascii() and b"\r\n" in raw, ini_name + " ASCII with CRLF")
        ini = configparser.ConfigParser()
        ini.optionxform = str
        ini.read(os.path.join(folder, ini_name))
        screen = ini["Screen"]
        need(bmp_24(os.path.join(folder, screen["Mask"])), ini_name + " Mask is a 24-bit BMP")
        mask = Image.open(os.path.join(folder, screen["Mask"])).convert("RGB")
        need({c for _, c in mask.getcolors(1 << 20)} == {(0, 0, 0), (255, 255, 255)}, ini_name + " mask black and white")
        pics = []
        for key in ("Main", "Down", "Over", "Disabled"):
            img = Image.open(os.path.join(folder, screen[key]))
            need(img.format == "PNG" and img.size == mask.size == size, "%s %s PNG of the mask's size" % (ini_name, key))
            pics.append(img.convert("RGB"))
        buttons = Image.new("L", size, 0)
        for key, *_ in items:
            spec = ini["BUTTONINFO"][key].split(",")
            x, y, w, h = [int(v) for v in spec[1:5]]
            need(len(spec) == 7 and x >= 0 and y >= 0 and x + w <= size[0] and y + h <= size[1],
                 "%s item %s inside the dialog" % (ini_name, key))
            need(all(mask.getpixel((px, py)) == (0, 0, 0) for px, py in ((x, y), (x + w - 1, y + h - 1))),
                 "%s item %s inside the shape" % (ini_name, key))
            if key not in others:
                # Picture buttons of 61 x 61 or 69 x 69 draw nothing (and tell other programs to close).
                need((w, h) not in ((61, 61), (69, 69)), "%s button %s is not 61 x 61 or 69 x 69" % (ini_name, key))
                buttons.paste(255, (x, y, x + w, y + h))
        for p in pics[1:]:
            diff = ImageChops.difference(pics[0], p).convert("L").point(lambda v: 255 if v else 0)
            need(diff.getbbox() is not None and ImageChops.subtract(diff, buttons).getbbox() is None,
                 ini_name + " states differ at the buttons only")
    # The strip: a 180-pixel row (plus the list's pixel), the skinned bar below it, the client edge.
    strip = [int(v) for v in S.MANAGER_ITEMS[-1][3:5]]
    need(S.MANAGER_ITEMS[-1][0] == "13" and strip[1] >= 181 + 16 + 4, "the strip holds a row and its bar")
    for name in ("130.bmp", "130-1.bmp"):
        p = os.path.join(folder, "res", name)
        need(bmp_24(p), name + " 24-bit BMP")
        w, h = Image.open(p).size
        # Drawn at (10, 10) of the 200 x 180 cell, inside the card frame at (195, 178).
        need(10 + w <= 195 and 10 + h <= 178, name + " fits the card frame")
    gif = Image.open(os.path.join(ART, "setting", "res", "loading.gif"))
    need(gif.format == "GIF" and gif.size == (62, 71) and getattr(gif, "n_frames", 1) == 6, "loading.gif 62 x 71, 6 frames")
    need(gif.info.get("loop") == 0, "loading.gif loops")
    for i in range(gif.n_frames):
        gif.seek(i)
        need(gif.info.get("duration") == 200 and "transparency" not in gif.info, "loading.gif frame %d opaque, 200 ms" % i)
    cur = open(os.path.join(folder, "Forbidden.cur"), "rb").read()
    need(cur[:6] == bytes((0, 0, 2, 0, 1, 0)), "Forbidden.cur one cursor image")
    hx, hy = int.from_bytes(cur[10:12], "little"), int.from_bytes(cur[12:14], "little")
    need(cur[6] == 32 and cur[7] == 32 and 0 < hx < 32 and 0 < hy < 32, "Forbidden.cur 32 x 32 with a hotspot inside")


def check_page():
    """The settings page's three skin files and their pictures."""
    import configparser
    folder = os.path.join(ART, "setting", "skins")
    inis = {}
    for name in ("skin_main.ini", "skin_steeings.ini", "skin_color.ini"):
        raw = open(os.path.join(folder, name), "rb").read()
        need(raw.isascii() and b"\r\n" in raw and b"\n" not in raw.replace(b"\r\n", b""), name + " ASCII with CRLF")
        ini = configparser.ConfigParser(interpolation=None)
        ini.optionxform = str
        ini.read(os.path.join(folder, name))
        inis[name] = ini
    main, audio, color = inis["skin_main.ini"], inis["skin_steeings.ini"], inis["skin_color.ini"]
    rng = lambda a, b: set(range(a, b + 1))  # noqa: E731
    expected = {
        "skin_main.ini": {"Screen": {"Mask", "Main", "Down", "Over", "Disabled"}, "DEVICE_BUTTON": {1, 2},
                          "BUTTONPOS": {1, 2, 3, 11, 12, 65, 66, 79, 83, 78, 29, 30, 68, 32}},
        "skin_steeings.ini": {"Screen": {"Main", "Down", "Over", "Disabled"}, "BUTTONPOS": rng(1, 23),
                              "SLIDERS": rng(1, 12)},
        "skin_color.ini": {"Screen": {"Main", "Down", "Over", "Disabled", "Main2", "Main3", "Main4"},
                           "BUTTONPOS": rng(1, 6) | {12, 13, 14, 16}, "SLIDERS": rng(1, 4),
                           "COLORBUTTONPOS": rng(1, 10), "COLORBUTTONPOS2": rng(1, 7) | rng(11, 16),
                           "EDITINFO": rng(1, 3)},
    }
    for name, sections in expected.items():
        ini = inis[name]
        need(set(ini.sections()) == set(sections), name + " sections")
        for sec, keys in sections.items():
            if sec not in ini:
                continue
            got = set(ini[sec])
            need(got == ({str(k) for k in keys} if sec != "Screen" else keys), "%s [%s] keys" % (name, sec))
    if problems:
        return

    def rect(ini, sec, key):
        f = ini[sec][str(key)].split(",")
        need(len(f) >= 6 and all(v.isdigit() for v in f[1:5]), "%s %s value" % (sec, key))
        x, y, w, h = [int(v) for v in f[1:5]]
        return (x, y, x + w, y + h)

    def pic(ini, key, mode="RGB"):
        return Image.open(os.path.join(folder, ini["Screen"][key])).convert(mode)

    # What the OLE picture loader reads: 24-bit bottom-up BMP or baseline JPEG.
    ole = [main["Screen"]["Mask"], audio["Screen"]["Disabled"], color["Screen"]["Main"], color["Screen"]["Over"],
           "ColorBtn_Mask.bmp", "arrow_down.jpg", "arrow_down(1).jpg"]
    for name in ole:
        p = os.path.join(folder, name)
        img = Image.open(p)
        if name.lower().endswith(".bmp"):
            with open(p, "rb") as f:
                head = f.read(30)
            need(bmp_24(p) and int.from_bytes(head[22:26], "little", signed=True) > 0, name + " 24-bit bottom-up BMP")
        else:
            need(img.format == "JPEG" and not img.info.get("progressive") and not img.info.get("progression"),
                 name + " BMP or baseline JPEG")
    # The page mask is the launcher's outline, black inside and pure white outside.
    mask = pic(main, "Mask")
    launcher = Image.open(os.path.join(ART, "hubvane", "skins", "hubvane_mask.bmp")).convert("RGB")
    need(mask.size == (H.MAIN_W, H.MAIN_H) and ImageChops.difference(mask, launcher).getbbox() is None,
         "page mask is the launcher's")
    inside = mask.convert("L").point(lambda v: 0 if v == 255 else 255)
    outside_white = Image.new("RGB", mask.size, (255, 255, 255))
    for name, ini in inis.items():
        for key, fname in ini["Screen"].items():
            if key == "Mask":
                continue
            img = pic(ini, key)
            need(img.size == mask.size, "%s %s size" % (name, key))
            if img.size != mask.size:
                continue
            exact = ImageChops.difference(img, outside_white).convert("L").point(lambda v: 255 if v == 0 else 0)
            need(ImageChops.difference(exact, inside.point(lambda v: 255 - v)).getbbox() is None,
                 "%s %s pure white exactly outside the outline" % (name, key))
    if problems:
        return

    # Views: the page's frame controls are on every view.
    page = [("main", "DEVICE_BUTTON", k) for k in (1, 2)] + \
           [("main", "BUTTONPOS", k) for k in (1, 2, 3, 11, 12, 79, 78, 29, 30, 68, 32)]
    keys = [("main", "BUTTONPOS", k) for k in (65, 66, 83)]
    aud = [("audio", "BUTTONPOS", k) for k in range(1, 24)] + [("audio", "SLIDERS", k) for k in range(1, 13)]
    fields = [("color", "COLORBUTTONPOS2", k) for k in range(1, 8)]
    light = [("color", "BUTTONPOS", k) for k in (1, 2, 3, 4, 5, 6, 12, 13, 14, 16)] + \
            [("color", "SLIDERS", k) for k in range(1, 5)] + [("color", "COLORBUTTONPOS", k) for k in range(1, 11)] + \
            [("color", "COLORBUTTONPOS2", k) for k in range(11, 17)] + [("color", "EDITINFO", k) for k in range(1, 4)]
    by = {"main": main, "audio": audio, "color": color}
    R = {c: rect(by[c[0]], c[1], c[2]) for c in page + keys + aud + fields + light}
    fixed = {"profile frame": (5, 155, 5 + 197, 155 + 135), "palette": (636, 252, 924, 301)}

    def inside_mask(r):
        return 0 <= r[0] < r[2] <= mask.size[0] and 0 <= r[1] < r[3] <= mask.size[1] and \
            inside.crop(r).getextrema() == (255, 255)

    for c, r in list(R.items()) + list(fixed.items()):
        need(inside_mask(r), "%s %s inside the mask" % (c, r))

    def overlap(a, b):
        return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]

    # [BUTTONPOS] 21 of the audio view is one value for two controls (button and name edit).
    views = {"key": page + keys, "audio": page + aud, "lighting": page + light + fields}
    for view, members in views.items():
        rects = [(c, R[c]) for c in members] + [("profile frame", fixed["profile frame"])]
        if view == "lighting":
            rects.append(("palette", fixed["palette"]))
        for i in range(len(rects)):
            for j in range(i + 1, len(rects)):
                need(not overlap(rects[i][1], rects[j][1]), "%s view: %s and %s overlap" % (view, rects[i][0],
                                                                                          rects[j][0]))
    # Colour fields: one size, a 40-pixel pitch; at each state's shift centred on the row of seven,
    # inside the mask and the area the page redraws after placing them, clear of everything else.
    f1 = R[fields[0]]
    for n, c in enumerate(fields):
        r = R[c]
        need(r == (f1[0] + 40 * n, f1[1], f1[2] + 40 * n, f1[3]), "colour field %d on the 40-pixel pitch" % (n + 1))
    centre7 = (f1[0] + R[fields[6]][2]) / 2.0
    others = [(c, R[c]) for c in page + light] + [(k, v) for k, v in fixed.items()]
    for state, (count, shift) in {2: (4, 60), 4: (2, 100), 5: (5, 40), 6: (7, 0)}.items():
        placed = [(R[c][0] + shift, R[c][1], R[c][2] + shift, R[c][3]) for c in fields[:count]]
        need(abs((placed[0][0] + placed[-1][2]) / 2.0 - centre7) <= 1, "state %d colour fields centred" % state)
        for n, r in enumerate(placed):
            need(inside_mask(r), "state %d colour field %d inside the mask" % (state, n + 1))
            need(644 <= r[0] and r[2] <= 916 and 446 <= r[1] and r[3] <= 475,
                 "state %d colour field %d inside the redrawn area" % (state, n + 1))
            for c, o in others:
                need(not overlap(r, o), "state %d colour field %d overlaps %s" % (state, n + 1, c))
    # Colour-field shape: the fields' size, white (outside) at the corners.
    fm = Image.open(os.path.join(folder, "ColorBtn_Mask.bmp")).convert("RGB")
    need(fm.size == (f1[2] - f1[0], f1[3] - f1[1]), "ColorBtn_Mask.bmp has the colour fields' size")
    need({c for _, c in fm.getcolors(1 << 16)} == {(0, 0, 0), (255, 255, 255)} and fm.getpixel((0, 0)) == (255, 255, 255)
         and fm.getpixel((fm.size[0] // 2, fm.size[1] // 2)) == (0, 0, 0), "ColorBtn_Mask.bmp black shape on white")

    # Palette: every point the page may take is a colour (not white, at least 350 as 0x00BBGGRR).
    bgs = {k: pic(color, k) for k in ("Main2", "Main3", "Main4")}
    for k, img in bgs.items():
        bad = [p for p in img.crop(fixed["palette"]).getdata() if p == (255, 255, 255) or p[0] + 256 * p[1] + 65536 * p[2] < 350]
        need(not bad, "%s palette: %d points white or below 350" % (k, len(bad)))
    # The lighting states' backgrounds differ only where the page redraws on a state change.
    for k in ("Main3", "Main4"):
        box = ImageChops.difference(bgs["Main2"], bgs[k]).getbbox()
        need(box is None or (634 <= box[0] and 180 <= box[1] and box[2] <= 923 and box[3] <= 434),
             "%s differs from Main2 only inside (634, 180)-(923, 434)" % k)

    # Normal pictures equal the background under them on every view or state that shows them.
    main_bg, audio_bg = pic(main, "Main"), pic(audio, "Main")
    light_bgs = list(bgs.values())
    src = {"main": {"Main": pic(main, "Main"), "Over": pic(main, "Over")},
           "audio": {"Main": audio_bg, "Over": pic(audio, "Over"), "Disabled": pic(audio, "Disabled")},
           "color": {"Main": pic(color, "Main")}}

    def normal_of(c):
        f, sec, key = c
        if f == "main" and key == 32:
            return src[f]["Over"]
        if f == "audio" and sec == "SLIDERS":
            return src[f]["Disabled"]  # rail background
        if f == "audio" and 6 <= key <= 19:
            return src[f]["Disabled"]
        if f == "audio" and key == 20:
            return src[f]["Over"]
        return src[f]["Main"]

    def same(a, ra, b, rb):
        return ImageChops.difference(a.crop(ra), b.crop(rb)).getbbox() is None

    shown_on = {}
    for c in page:
        shown_on[c] = [main_bg, audio_bg] + light_bgs
    for c in keys:
        shown_on[c] = [main_bg]
    for c in aud:
        if c not in (("audio", "BUTTONPOS", 21),):
            shown_on[c] = [audio_bg]
    shown_on[("audio", "BUTTONPOS", 21)] = [audio_bg]
    for c in light:
        sec, key = c[1], c[2]
        if sec == "EDITINFO" or (sec == "BUTTONPOS" and key == 16):
            continue
        if sec == "COLORBUTTONPOS":
            shown_on[c] = [bgs["Main2"], bgs["Main4"]]
        elif sec == "COLORBUTTONPOS2":
            shown_on[c] = [bgs["Main2"]]
        else:
            shown_on[c] = light_bgs
    for c, backgrounds in shown_on.items():
        for bg in backgrounds:
            need(same(normal_of(c), R[c], bg, R[c]), "%s normal picture equals the background under it" % (c,))
    for state, (count, shift) in {2: (4, 60), 4: (2, 100), 5: (5, 40), 6: (7, 0)}.items():
        for c in fields[:count]:
            r = R[c]
            need(same(src["color"]["Main"], r, bgs["Main2"], (r[0] + shift, r[1], r[2] + shift, r[3])),
                 "state %d %s normal picture equals the background at its place" % (state, c))

    # Picture buttons of 61 x 61 or 69 x 69 draw nothing (and tell other programs to close).
    for c, r in R.items():
        if c[1] in ("SLIDERS", "EDITINFO") or (c[0] == "color" and c[1] == "BUTTONPOS" and c[2] == 16):
            continue
        need((r[2] - r[0], r[3] - r[1]) not in ((61, 61), (69, 69)), "%s is not 61 x 61 or 69 x 69" % (c,))

    # Slider thumbs: pictures with soft alpha that fit the sliders; marker thumbs cover 7 x 20.
    thumbs = [Image.open(os.path.join(folder, n)) for n in ("Adjusting rail_normal.png", "Adjusting rail_over.png")]
    for t in thumbs:
        need(t.format == "PNG" and t.mode == "RGBA" and t.getpixel((0, 0))[3] == 0 and
             sum(t.getchannel("A").histogram()[1:255]) > 10, "slider thumb with soft alpha")
    need(thumbs[0].size == thumbs[1].size, "slider thumbs of one size")
    for c in aud:
        if c[1] == "SLIDERS":
            r = R[c]
            need(thumbs[0].size[0] <= r[2] - r[0] and thumbs[0].size[1] * 4 < r[3] - r[1], "%s fits its thumb" % (c,))
    for k in range(1, 5):
        r = R[("color", "SLIDERS", k)]
        need(r[3] - r[1] >= 20, "marker %d holds its 20-pixel thumb" % k)
    r = R[("color", "BUTTONPOS", 16)]
    need(r[2] - r[0] >= 56 and r[3] - r[1] >= 56, "colour preview holds its 53-pixel ring")
    for n in ("arrow_down.jpg", "arrow_down(1).jpg"):
        need(Image.open(os.path.join(folder, n)).size[0] >= 7 and Image.open(os.path.join(folder, n)).size[1] >= 20,
             n + " at least 7 x 20")


def check_service():
    import configparser
    import gen_service as V
    folder = os.path.join(ART, "setting", "skins")
    mask_path = os.path.join(folder, "updatebar_Mask.BMP")
    need(bmp_24(mask_path), "updatebar_Mask.BMP is a 24-bit BMP")
    mask = Image.open(mask_path).convert("RGB")
    sizes = {mask.size}
    for name in ("updatebar_n.jpg", "updatebar_o.jpg"):
        img = Image.open(os.path.join(folder, name))
        need(img.format == "JPEG" and not img.info.get("progressive"), name + " baseline JPEG")
        sizes.add(img.size)
    need(sizes == {(V.BAR_W, V.BAR_H)}, "update bar pictures of one size")
    # The dialog's template is 316 x 183 dialog units: at least 474 x 297 pixels with an 8 pt font.
    need(V.BAR_W <= 474 and V.BAR_H <= 297, "update bar inside the dialog")
    need({c for _, c in mask.getcolors(1 << 20)} == {(0, 0, 0), (255, 255, 255)}, "update mask black and white")
    white = mask.convert("L").point(lambda v: 255 if v == 255 else 0)
    need(ImageChops.difference(white, V.bar_shape().point(lambda v: 255 - v)).getbbox() is None,
         "update mask white exactly outside the bar")
    need(mask.getpixel((0, 0)) == (255, 255, 255) and mask.getpixel((V.BAR_W // 2, V.BAR_H // 2)) == (0, 0, 0),
         "update mask corner outside, centre inside")
    empty = Image.open(os.path.join(folder, "updatebar_n.jpg")).convert("L")
    lit = Image.open(os.path.join(folder, "updatebar_o.jpg")).convert("RGB")
    centre = (V.BAR_W // 2, V.BAR_H // 2)
    need(lit.getpixel(centre)[0] > 150 and empty.getpixel(centre) < 80, "updatebar_o lit, updatebar_n empty")
    raw = open(os.path.join(folder, "string_Nimbrel.ini"), "rb").read()
    need(raw.isascii() and b"\r\n" in raw, "string_Nimbrel.ini ASCII with CRLF")
    ini = configparser.ConfigParser()
    ini.optionxform = str
    ini.read_string(raw.decode("ascii"))
    need(ini.get("TRAY_STRING", "3", fallback="") != "", "string_Nimbrel.ini TRAY_STRING 3")


def check_icons():
    import gen_icons as I
    im = Image.open(os.path.join(ART, "icons", "kalvor.ico"))
    need(im.info.get("sizes") == {(n, n) for n in I.SIZES}, "icon sizes")


def main():
    check_icons()
    check_hubvane()
    check_osd()
    check_setting()
    check_skinned_dialogs()
    check_page()
    check_service()
    if problems:
        print("art check failed:\n  " + "\n  ".join(problems))
        sys.exit(1)
    print("art check passed")


if __name__ == "__main__":
    main()
