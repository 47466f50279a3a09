# Drawing helpers shared by the art generators: anti-aliased shapes by supersampling,
# gradients, soft shadows and glows, text, and the theme's colours and fonts.
# Needs Python 3 with PIL (Debian: python3-pil) and the DejaVu fonts (fonts-dejavu-core).
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SS = 4  # supersampling factor of shape masks

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_FILES = {
    "sans": "DejaVuSans.ttf",
    "bold": "DejaVuSans-Bold.ttf",
    "cond": "DejaVuSansCondensed.ttf",
    "condbold": "DejaVuSansCondensed-Bold.ttf",
    "monobold": "DejaVuSansMono-Bold.ttf",
}

# Theme colours (RGB).
BG_TOP = (26, 28, 33)
BG_BOTTOM = (12, 13, 16)
PANEL_TOP = (36, 39, 46)
PANEL_BOTTOM = (17, 18, 22)
EDGE = (58, 63, 72)
TEXT = (236, 238, 242)
TEXT_DIM = (150, 156, 166)
TEXT_FAINT = (92, 97, 106)
RED = (222, 32, 46)
RED_HI = (255, 84, 92)
RED_DARK = (120, 12, 22)
RED_DEEP = (70, 6, 12)


def font(kind, size):
    path = os.path.join(FONT_DIR, FONT_FILES[kind])
    if not os.path.exists(path):
        raise SystemExit("missing font %s (install fonts-dejavu-core)" % path)
    return ImageFont.truetype(path, size)


class Shapes:
    """Coverage masks (mode L) of shapes in the picture's own pixel coordinates, drawn at SS times
    the size and reduced by area averaging, so edges are anti-aliased."""

    def __init__(self, w, h):
        self.w, self.h = w, h

    def _new(self):
        m = Image.new("L", (self.w * SS, self.h * SS), 0)
        return m, ImageDraw.Draw(m)

    def _done(self, m):
        return m.resize((self.w, self.h), Image.BOX)

    @staticmethod
    def _s(v):
        return v * SS

    def rrect(self, box, r):
        m, d = self._new()
        x0, y0, x1, y1 = [self._s(v) for v in box]
        d.rounded_rectangle((x0, y0, x1 - 1, y1 - 1), radius=self._s(r), fill=255)
        return self._done(m)

    def ellipse(self, box):
        m, d = self._new()
        x0, y0, x1, y1 = [self._s(v) for v in box]
        d.ellipse((x0, y0, x1 - 1, y1 - 1), fill=255)
        return self._done(m)

    def circle(self, cx, cy, r):
        return self.ellipse((cx - r, cy - r, cx + r, cy + r))

    def polygon(self, pts):
        m, d = self._new()
        d.polygon([(self._s(x), self._s(y)) for x, y in pts], fill=255)
        return self._done(m)

    def polygons(self, polys):
        m, d = self._new()
        for pts in polys:
            d.polygon([(self._s(x), self._s(y)) for x, y in pts], fill=255)
        return self._done(m)

    def line(self, pts, width):
        m, d = self._new()
        sp = [(self._s(x), self._s(y)) for x, y in pts]
        d.line(sp, fill=255, width=int(round(self._s(width))), joint="curve")
        r = self._s(width) / 2.0
        for x, y in (sp[0], sp[-1]):
            d.ellipse((x - r, y - r, x + r, y + r), fill=255)
        return self._done(m)

    def ring_segment(self, cx, cy, r_out, r_in, a0, a1, steps=48):
        """Annulus piece between angles a0 and a1 (degrees, 0 = +x, clockwise on screen)."""
        pts = []
        for i in range(steps + 1):
            a = math.radians(a0 + (a1 - a0) * i / steps)
            pts.append((cx + r_out * math.cos(a), cy + r_out * math.sin(a)))
        for i in range(steps, -1, -1):
            a = math.radians(a0 + (a1 - a0) * i / steps)
            pts.append((cx + r_in * math.cos(a), cy + r_in * math.sin(a)))
        return self.polygon(pts)

    def arc(self, box, a0, a1, width):
        m, d = self._new()
        x0, y0, x1, y1 = [self._s(v) for v in box]
        d.arc((x0, y0, x1, y1), a0, a1, fill=255, width=int(round(self._s(width))))
        return self._done(m)

    def text(self, xy, s, fnt_kind, size, anchor="la", spacing=0):
        """Text coverage; spacing adds that many pixels between characters."""
        m, d = self._new()
        f = font(fnt_kind, size * SS)
        x, y = xy
        if spacing == 0:
            d.text((self._s(x), self._s(y)), s, font=f, fill=255, anchor=anchor)
        else:
            total = text_width(s, fnt_kind, size, spacing)
            if anchor[0] == "m":
                x -= total / 2.0
            elif anchor[0] == "r":
                x -= total
            a = "l" + anchor[1]
            for ch in s:
                d.text((self._s(x), self._s(y)), ch, font=f, fill=255, anchor=a)
                x += f.getlength(ch) / SS + spacing
        return self._done(m)


def text_width(s, fnt_kind, size, spacing=0):
    f = font(fnt_kind, size * SS)
    if spacing == 0:
        return f.getlength(s) / SS
    return sum(f.getlength(ch) / SS for ch in s) + spacing * (len(s) - 1)


def union(*masks):
    out = masks[0]
    for m in masks[1:]:
        out = ImageChops.lighter(out, m)
    return out


def subtract(a, b):
    return ImageChops.subtract(a, b)


def intersect(a, b):
    return ImageChops.multiply(a, b)


def scale_mask(m, f):
    return m.point(lambda v: int(round(v * f)))


def blur(m, radius):
    return m.filter(ImageFilter.GaussianBlur(radius))


def solid(size, rgb):
    return Image.new("RGB", size, rgb)


def vgradient(size, top, bottom, y0=0, y1=None):
    """Vertical gradient from top (at y0) to bottom (at y1), clamped outside."""
    w, h = size
    if y1 is None:
        y1 = h
    col = Image.new("RGB", (1, h))
    px = col.load()
    span = max(1, y1 - y0)
    for y in range(h):
        t = min(1.0, max(0.0, (y - y0) / float(span)))
        px[0, y] = tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom))
    return col.resize((w, h), Image.NEAREST)


def hgradient(size, left, right, x0=0, x1=None):
    w, h = size
    if x1 is None:
        x1 = w
    row = Image.new("RGB", (w, 1))
    px = row.load()
    span = max(1, x1 - x0)
    for x in range(w):
        t = min(1.0, max(0.0, (x - x0) / float(span)))
        px[x, 0] = tuple(int(round(a + (b - a) * t)) for a, b in zip(left, right))
    return row.resize((w, h), Image.NEAREST)


def paint(img, fill, mask, opacity=1.0):
    """Composites fill (an RGB colour or an RGB image of img's size) through mask onto img (RGBA)."""
    if isinstance(fill, tuple):
        fill = solid(img.size, fill)
    if opacity != 1.0:
        mask = scale_mask(mask, opacity)
    layer = fill.convert("RGBA")
    layer.putalpha(mask)
    img.alpha_composite(layer)
    return img


def lerp(c0, c1, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c0, c1))


def transparent(w, h):
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))


def flatten(img, rgb):
    """RGBA onto an opaque colour; returns RGB."""
    base = Image.new("RGBA", img.size, rgb + (255,))
    base.alpha_composite(img)
    return base.convert("RGB")


def save_png(img, path):
    img.save(path, "PNG", optimize=True)


def save_bmp(img, path):
    img.convert("RGB").save(path, "BMP")
