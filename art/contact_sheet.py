#!/usr/bin/env python3
# Renders contact sheets of the generated art for a visual check, with the OSD popup's
# compositions (dial and digits by value) done the way the popup does them, and the warning
# dialog with its captions, and the settings page's audio and lighting views put together from
# their skin pictures. Writes PNG files to the folder given (default /tmp/art-sheets);
# nothing it writes is checked in. Needs Python 3 with PIL and the DejaVu fonts.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402
from PIL import Image, ImageDraw  # noqa: E402

ART = os.path.dirname(os.path.abspath(__file__))


def checker(w, h, a=(92, 96, 104), b=(120, 124, 132), s=8):
    img = Image.new("RGBA", (w, h), a + (255,))
    d = ImageDraw.Draw(img)
    for y in range(0, h, s):
        for x in range((y // s) % 2 * s, w, 2 * s):
            d.rectangle((x, y, x + s - 1, y + s - 1), fill=b + (255,))
    return img


def osd(name):
    return Image.open(os.path.join(ART, "osd", name)).convert("RGBA")


def overlay(canvas, sprite, x, y, w, h):
    """Copies the sprite's rectangle onto the same rectangle of the canvas (source over)."""
    x1, y1 = min(x + w, canvas.size[0], sprite.size[0]), min(y + h, canvas.size[1], sprite.size[1])
    if x1 <= x or y1 <= y:
        return
    canvas.alpha_composite(sprite.crop((x, y, x1, y1)), (x, y))


def dial(value, alt=False):
    img = osd("OSD_VOLUME_ALT.png" if alt else "OSD_VOLUME.png")
    k = min(value // 5, 10)
    overlay(img, osd("OSD_DIAL_%02d.png" % k), 0, 10, 271, 221)
    return img


def digits(value, axis="X"):
    img = osd("OSD_DPI_%s.png" % axis)
    t = value
    if t >= 1000:
        overlay(img, osd("OSD_DIGIT_%d.png" % (t // 1000)), 260, 77, 81, 39)
        u = (t % 1000) // 100
    else:
        u = t // 100
    if t >= 100:
        overlay(img, osd("OSD_DIGIT_%d.png" % u), 288, 77, 38, 39)
        overlay(img, osd("OSD_DIGIT_0.png"), 316, 77, 81, 39)
    overlay(img, osd("OSD_DIGIT_0.png"), 99, 112, (t // 100) * 8, 100)
    return img


def sheet(items, cols, bg, pad=12, label=True):
    cw = max(i.size[0] for _, i in items) + pad
    ch = max(i.size[1] for _, i in items) + pad + (16 if label else 0)
    rows = (len(items) + cols - 1) // cols
    out = checker(cols * cw + pad, rows * ch + pad) if bg is None else Image.new("RGBA", (cols * cw + pad, rows * ch + pad), bg + (255,))
    d = ImageDraw.Draw(out)
    f = A.font("sans", 11)
    for n, (title, img) in enumerate(items):
        x, y = pad + (n % cols) * cw, pad + (n // cols) * ch
        out.alpha_composite(img, (x, y))
        if label:
            d.text((x, y + img.size[1] + 2), title, font=f, fill=(255, 255, 255, 255))
    return out


def warn_with_captions():
    import xml.etree.ElementTree as ET
    folder = os.path.join(ART, "hubvane")

    def values(fname, section):
        text = open(os.path.join(folder, fname), encoding="utf-8").read()
        text = text.split("?>", 1)[1]
        root = ET.fromstring("<r>%s</r>" % text)
        return {c.tag: (c.text or "") for c in root.find(section)}

    buttons = values("FrameButtons.xml", "WARN_DLG")
    strings = values("strings.xml", "WARN_DLG")
    size = int(values("strings.xml", "GLOBAL")["SIZE"])
    skins = values("FrameSkins.xml", "WARN_0")
    pics = [Image.open(os.path.join(folder, "FrameSkins", "Warn", skins[k])).convert("RGBA")
            for k in ("MAIN_NORMAL", "MAIN_OVER", "MAIN_DOWN")]
    out = []
    for state, pic in zip(("normal", "hot", "pressed"), pics):
        img = pics[0].copy()
        for key in ("BUTTON_OK_3", "TEXT_TITLE"):
            f = buttons[key].split(",")
            x, y, w, h = [int(v) for v in f[1:5]]
            src = pic if key == "BUTTON_OK_3" else pics[0]
            img.paste(src.crop((x, y, x + w, y + h)), (x, y))
            d = ImageDraw.Draw(img)
            # The button's font is Tahoma of that cell height; DejaVu stands in for it here.
            d.text((x + w / 2.0, y + h / 2.0), strings[key], font=A.font("sans", int(size * 0.8)),
                   fill=(255, 255, 255, 255), anchor="mm")
        out.append(("warning, OK " + state, img))
    return out


def setting_sheets(dest):
    import configparser
    folder = os.path.join(ART, "setting", "skins")
    ini = configparser.ConfigParser()
    ini.optionxform = str
    ini.read(os.path.join(folder, "skin_warn.ini"))
    shapes = {}
    for k in ("Mask", "Mask1"):
        mask = Image.open(os.path.join(folder, ini["Screen"][k])).convert("L")
        shapes[mask.size] = mask.point(lambda v: 0 if v == 255 else 255)

    def pic(key):
        img = Image.open(os.path.join(folder, ini["Screen"][key])).convert("RGBA")
        img.putalpha(shapes[img.size])
        return img
    items = []
    for style in range(10):
        sfx = "" if style == 0 else str(style)
        items.append(("style %d" % style, pic("Main" + sfx)))
    for k in ("Over9", "Down9", "Disable9"):
        items.append((k, pic(k)))
    sheet(items, 3, (60, 64, 72)).save(os.path.join(dest, "setting_warn.png"))
    res = os.path.join(ART, "setting", "res")
    skin = Image.open(os.path.join(res, "scroll_skin_211.bmp")).convert("RGBA")
    w, h = skin.size[0] // 9, skin.size[1] // 3
    # A vertical bar of length 240 the way the bar paints itself: arrows, track, thumb.
    bar = Image.new("RGBA", (w, 240))
    bar.paste(skin.crop((0, 0, w, w)), (0, 0))
    bar.paste(skin.crop((w, 0, 2 * w, w)), (0, 240 - w))
    track = skin.crop((3 * w, 0, 4 * w, h))
    for y in range(w, 240 - w, h):
        bar.paste(track.crop((0, 0, w, min(h, 240 - w - y))), (0, y))
    thumb = skin.crop((2 * w, 0, 3 * w, h))
    t0, t1 = 70, 140
    bar.paste(thumb.crop((0, 0, w, 6)), (0, t0))
    bar.paste(thumb.crop((0, h - 6, w, h)), (0, t1 - 6))
    mid = thumb.crop((0, 6, w, h - 6))
    for y in range(t0 + 6, t1 - 6, mid.size[1]):
        bar.paste(mid.crop((0, 0, w, min(mid.size[1], t1 - 6 - y))), (0, y))
    menu = Image.open(os.path.join(folder, "button_menu_n.jpg")).convert("RGBA")
    pat = Image.open(os.path.join(res, "list_pattern_210.bmp")).convert("RGBA")
    pop = menu.copy()
    d = ImageDraw.Draw(pop)
    f = A.font("sans", 11)
    for i, name in enumerate(["Profile 1", "FPS Game", "Music", "Movie", "Chat", "Night"]):
        y = 1 + 16 * i
        pop.paste(pat.crop((0, 0, menu.size[0] - 2, 16)), (1, y))
        if i == 2:
            d.rectangle((1, y, menu.size[0] - 2, y + 15), fill=(179, 179, 179, 255))
        d.text((9, y + 1), name, font=f, fill=(255, 255, 255, 255))
    d.line((0, 97, menu.size[0], 97), fill=(179, 179, 179, 255))
    d.line((menu.size[0] - 1, 1, menu.size[0] - 1, 97), fill=(179, 179, 179, 255))
    big = [("scroll skin x3", skin.resize((skin.size[0] * 3, skin.size[1] * 3), Image.NEAREST)),
           ("bar x2", bar.resize((w * 2, 480), Image.NEAREST)), ("popup x2", pop.resize((pop.size[0] * 2, pop.size[1] * 2), Image.NEAREST))]
    for n in ("list_numbered_172", "list_marker_136", "list_marker_137", "list_event_171", "list_event_173", "list_event_174"):
        im = Image.open(os.path.join(res, n + ".bmp")).convert("RGBA")
        big.append((n[5:], im.resize((im.size[0] * 4, im.size[1] * 4), Image.NEAREST)))
    sheet(big, 3, (60, 64, 72)).save(os.path.join(dest, "setting_res.png"))


def page_sheets(dest):
    """The settings page's views put together roughly the way the page draws them: background,
    slider thumbs at the positions of an equaliser curve, filled colour fields and preview."""
    import configparser
    folder = os.path.join(ART, "setting", "skins")

    def ini(name):
        c = configparser.ConfigParser()
        c.optionxform = str
        c.read(os.path.join(folder, name))
        return c

    def pic(name):
        return Image.open(os.path.join(folder, name)).convert("RGBA")

    def rect(value):
        x, y, w, h = [int(v) for v in value.split(",")[1:5]]
        return x, y, w, h

    main, audio, color = ini("skin_main.ini"), ini("skin_steeings.ini"), ini("skin_color.ini")
    thumb = pic("Adjusting rail_normal.png")
    tw, th = thumb.size
    view = pic(audio["Screen"]["Main"])
    down = pic(audio["Screen"]["Down"])
    over = pic(main["Screen"]["Over"])
    curve = (13, 9, 18, 23, 21, 16, 11, 8, 11, 15, 70, 70)
    for key, value in zip(range(1, 13), curve):
        x, y, w, h = rect(audio["SLIDERS"][str(key)])
        rng = 40 if key <= 10 else 100
        d = int((value) * (h - th + 1) / float(rng))
        view.alpha_composite(thumb, (x, y + d))
    for key in ("1", "4", "7"):  # surround on, noise cancellation off, preset 1
        x, y, w, h = rect(audio["BUTTONPOS"][key])
        view.paste(down.crop((x, y, x + w, y + h)), (x, y))
    x, y, w, h = rect(main["BUTTONPOS"]["11"])
    view.paste(pic(main["Screen"]["Down"]).crop((x, y, x + w, y + h)), (x, y))
    x, y, w, h = rect(main["BUTTONPOS"]["1"])
    view.paste(over.crop((x, y, x + w, y + h)), (x, y))
    d = ImageDraw.Draw(view)
    f = A.font("sans", 11)
    for sec, key, text in ((main, "68", "Profile 1"), (audio, "20", "")):
        x, y, w, h = rect(sec["BUTTONPOS"][key])
        d.text((x + 5, y + h / 2.0), text, font=f, fill=(200, 200, 200, 255), anchor="lm")
    for key, text in (("22", "Save"), ("23", "Delete")):
        x, y, w, h = rect(audio["BUTTONPOS"][key])
        d.text((x + w / 2.0, y + h / 2.0), text, font=f, fill=(200, 200, 200, 255), anchor="mm")
    prof = Image.open(os.path.join(folder, "Profie_Image", "Link picture-1.jpg")).convert("RGBA")
    view.paste(prof.resize((197, 135)), (5, 155))
    view.save(os.path.join(dest, "page_audio.png"))

    light = pic(color["Screen"]["Main2"])
    ldown = pic(color["Screen"]["Down"])
    for key in ("6",):
        x, y, w, h = rect(color["BUTTONPOS"][key])
        light.paste(ldown.crop((x, y, x + w, y + h)), (x, y))
    x, y, w, h = rect(main["BUTTONPOS"]["12"])
    light.paste(pic(main["Screen"]["Down"]).crop((x, y, x + w, y + h)), (x, y))
    d = ImageDraw.Draw(light)
    x, y, w, h = rect(color["BUTTONPOS"]["16"])
    d.rectangle((x, y, x + w - 1, y + h - 1), fill=(220, 9, 26, 255))
    cx, cy = x + w // 2, y + h // 2
    d.ellipse((cx - 26, cy - 26, cx + 26, cy + 26), outline=(0, 0, 0, 255), width=3)
    thumb_on = pic("arrow_down(1).jpg")
    for key, value, rng in (("1", 220, (0, 255)), ("2", 9, (0, 255)), ("3", 26, (0, 255)), ("4", 5, (1, 10))):
        x, y, w, h = rect(color["SLIDERS"][key])
        light.paste(pic(color["Screen"]["Over"]).crop((x, y, x + w, y + h)).crop((0, 0, max(1, (value - rng[0]) * w // (rng[1] - rng[0])), h)), (x, y))
        px = (value - rng[0]) * w // (rng[1] - rng[0])
        hw = 4 if key == "4" else 3
        px = min(max(px, hw), w - hw)
        light.paste(thumb_on, (x + px - hw, y))
    colours = [(220, 9, 26), (255, 62, 20), (250, 237, 0), (0, 154, 92), (0, 90, 204), (123, 59, 146), (255, 255, 255)]
    for n in range(1, 8):
        x, y, w, h = rect(color["COLORBUTTONPOS2"][str(n)])
        d.rounded_rectangle((x, y, x + w - 1, y + h - 1), radius=6, fill=colours[n - 1] + (255,), outline=(0, 0, 0, 255),
                            width=2)
    for key in ("1", "2", "3"):
        x, y, w, h = rect(color["EDITINFO"][key])
        d.rectangle((x, y, x + w - 1, y + h - 1), fill=(255, 255, 255, 255))
        d.text((x + 3, y + 2), "255", font=f, fill=(0, 0, 0, 255))
    light.save(os.path.join(dest, "page_lighting.png"))
    items = [(n, pic(color["Screen"][n]).resize((500, 325), Image.LANCZOS)) for n in ("Main3", "Main4")]
    items += [(n, pic(main["Screen"][n]).resize((500, 325), Image.LANCZOS)) for n in ("Main", "Over")]
    items += [(n, pic(audio["Screen"][n]).resize((500, 325), Image.LANCZOS)) for n in ("Over", "Down", "Disabled")]
    items += [(n, pic(color["Screen"][n]).resize((500, 325), Image.LANCZOS)) for n in ("Over", "Down", "Disabled")]
    sheet(items, 2, (60, 64, 72)).save(os.path.join(dest, "page_states.png"))
    small = [(n, pic(n).resize((pic(n).size[0] * 4, pic(n).size[1] * 4), Image.NEAREST))
             for n in ("Adjusting rail_normal.png", "Adjusting rail_over.png", "arrow_down.jpg", "arrow_down(1).jpg",
                       "ColorBtn_Mask.bmp")]
    sheet(small, 5, (60, 64, 72)).save(os.path.join(dest, "page_small.png"))


def main():
    dest = sys.argv[1] if len(sys.argv) > 1 else "/tmp/art-sheets"
    os.makedirs(dest, exist_ok=True)
    names = sorted(f for f in os.listdir(os.path.join(ART, "osd")) if f.endswith(".png"))
    plain = [(n[4:-4], osd(n)) for n in names if osd(n).size == (128, 128)]
    sheet(plain, 6, None).save(os.path.join(dest, "osd_plain.png"))
    sheet(plain, 6, (236, 238, 242)).save(os.path.join(dest, "osd_plain_light.png"))
    dials = [("vol %d" % v, dial(v)) for v in (0, 12, 37, 100)] + [("alt 25", dial(25, True))]
    dials += [(n[4:-4], osd(n)) for n in names if n.startswith("OSD_DIAL_")][:3]
    sheet(dials, 4, None).save(os.path.join(dest, "osd_dial.png"))
    res = [("X 1600", digits(1600)), ("Y 800", digits(800, "Y")), ("X 3200", digits(3200)),
           ("Y 5000", digits(5000, "Y")), ("X 50", digits(50)), ("X 9900", digits(9900)),
           ("SETTING", osd("OSD_DPI_SETTING.png")), ("DIGIT_7", osd("OSD_DIGIT_7.png"))]
    sheet(res, 2, None).save(os.path.join(dest, "osd_res.png"))
    main_bg = Image.open(os.path.join(ART, "hubvane", "skins", "hubvane_main.jpg")).convert("RGBA")
    mask = Image.open(os.path.join(ART, "hubvane", "skins", "hubvane_mask.bmp")).convert("RGBA")
    small = [("main", main_bg.resize((500, 325), Image.LANCZOS)), ("mask", mask.resize((500, 325), Image.NEAREST))]
    sheet(small + warn_with_captions(), 2, (60, 64, 72)).save(os.path.join(dest, "hubvane.png"))
    if os.path.isdir(os.path.join(ART, "setting")):
        setting_sheets(dest)
    if os.path.exists(os.path.join(ART, "setting", "skins", "skin_main.ini")):
        page_sheets(dest)
    print(dest)


if __name__ == "__main__":
    main()
