"""Small RGBA canvas with anti-aliased convex shapes, a bitmap font and PNG/BMP writers."""

import math
import struct
import zlib

SUBROWS = 4  # vertical samples per pixel row for edge coverage


class Canvas:
    """Top-down RGBA pixels in one bytearray; colours are (r, g, b) or (r, g, b, a)."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.px = bytearray(bytes(_rgba(fill)) * (width * height))

    # -- pixels ---------------------------------------------------------------

    def blend(self, x, y, colour, coverage):
        """Paints one pixel with the colour at its alpha times coverage (source over)."""
        if coverage <= 0.0 or x < 0 or y < 0 or x >= self.width or y >= self.height:
            return
        r, g, b, a = _rgba(colour)
        sa = a / 255.0 * min(coverage, 1.0)
        i = (y * self.width + x) * 4
        p = self.px
        da = p[i + 3] / 255.0
        oa = sa + da * (1.0 - sa)
        if oa <= 0.0:
            return
        keep = da * (1.0 - sa)
        p[i] = _clamp(round((r * sa + p[i] * keep) / oa))
        p[i + 1] = _clamp(round((g * sa + p[i + 1] * keep) / oa))
        p[i + 2] = _clamp(round((b * sa + p[i + 2] * keep) / oa))
        p[i + 3] = _clamp(round(oa * 255.0))

    def hspan(self, x0, x1, y, colour):
        """Fills pixels x0..x1-1 of row y; opaque colours are copied, others blended."""
        x0 = max(x0, 0)
        x1 = min(x1, self.width)
        if x1 <= x0 or y < 0 or y >= self.height:
            return
        c = _rgba(colour)
        if c[3] == 255:
            i = (y * self.width + x0) * 4
            self.px[i:i + (x1 - x0) * 4] = bytes(c) * (x1 - x0)
        else:
            for x in range(x0, x1):
                self.blend(x, y, c, 1.0)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(y0, 0), min(y1, self.height)):
            self.hspan(x0, x1, y, colour)

    def vgradient(self, y0, y1, top, bottom):
        """Rows y0..y1-1 blend from the top colour to the bottom colour."""
        n = max(y1 - y0 - 1, 1)
        for y in range(max(y0, 0), min(y1, self.height)):
            t = (y - y0) / n
            c = tuple(round(a + (b - a) * t) for a, b in zip(_rgba(top), _rgba(bottom)))
            self.hspan(0, self.width, y, c)

    # -- anti-aliased convex shapes -------------------------------------------

    def convex(self, span_at, y_top, y_bottom, colour):
        """Fills a convex shape given span_at(y) -> (left, right) or None for a real y.

        Each pixel row is sampled at SUBROWS heights; the part covered by every sample is filled
        whole, the pixels at the ends get their exact horizontal coverage averaged over samples.
        """
        for py in range(max(int(math.floor(y_top)), 0), min(int(math.ceil(y_bottom)), self.height)):
            spans = []
            for s in range(SUBROWS):
                yf = py + (s + 0.5) / SUBROWS
                if y_top <= yf <= y_bottom:
                    sp = span_at(yf)
                    if sp is not None and sp[1] > sp[0]:
                        spans.append(sp)
            if not spans:
                continue
            full = len(spans) == SUBROWS
            inner_l = max(math.ceil(l) for l, _ in spans) if full else None
            inner_r = min(math.floor(r) for _, r in spans) if full else None
            outer_l = max(int(math.floor(min(l for l, _ in spans))), 0)
            outer_r = min(int(math.ceil(max(r for _, r in spans))), self.width)
            if full and inner_r > inner_l:
                self.hspan(inner_l, inner_r, py, colour)
                edges = list(range(outer_l, min(inner_l, outer_r))) + list(range(max(inner_r, outer_l), outer_r))
            else:
                edges = range(outer_l, outer_r)
            for x in edges:
                cov = 0.0
                for l, r in spans:
                    cov += max(0.0, min(r, x + 1.0) - max(l, float(x)))
                self.blend(x, py, colour, cov / SUBROWS)

    def ellipse(self, cx, cy, rx, ry, colour):
        def span(y):
            t = (y - cy) / ry
            if abs(t) >= 1.0:
                return None
            h = rx * math.sqrt(1.0 - t * t)
            return (cx - h, cx + h)

        self.convex(span, cy - ry, cy + ry, colour)

    def circle(self, cx, cy, r, colour):
        self.ellipse(cx, cy, r, r, colour)

    def polygon(self, points, colour):
        """A convex polygon, points in order around it."""
        ys = [p[1] for p in points]
        edges = list(zip(points, points[1:] + points[:1]))

        def span(y):
            xs = []
            for (x0, y0), (x1, y1) in edges:
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            if len(xs) < 2:
                return None
            return (min(xs), max(xs))

        self.convex(span, min(ys), max(ys), colour)

    def round_rect(self, x0, y0, x1, y1, radius, colour):
        def span(y):
            if y < y0 + radius:
                d = y0 + radius - y
            elif y > y1 - radius:
                d = y - (y1 - radius)
            else:
                return (x0, x1)
            if d >= radius:
                return None
            h = radius - math.sqrt(radius * radius - d * d)
            return (x0 + h, x1 - h)

        self.convex(span, y0, y1, colour)

    def line(self, x0, y0, x1, y1, width, colour):
        """A straight stroke of the given width with square ends."""
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy) or 1.0
        ox, oy = -dy / n * width / 2.0, dx / n * width / 2.0
        self.polygon([(x0 + ox, y0 + oy), (x1 + ox, y1 + oy), (x1 - ox, y1 - oy), (x0 - ox, y0 - oy)], colour)

    # -- text -----------------------------------------------------------------

    def text(self, x, y, string, scale, colour):
        """Draws upper-case ASCII with the built-in 5 x 7 font; returns the width drawn."""
        cx = x
        for ch in string.upper():
            rows = FONT.get(ch, FONT["?"])
            for ry, bits in enumerate(rows):
                for rx in range(5):
                    if bits & (0x10 >> rx):
                        self.rect(cx + rx * scale, y + ry * scale, cx + (rx + 1) * scale, y + (ry + 1) * scale, colour)
            cx += 6 * scale
        return cx - x

    def label(self, x, y, string, scale, colour=(255, 255, 255), panel=(0, 0, 0, 160)):
        """Text on a translucent panel, the way every generated picture names itself."""
        w = text_width(string, scale)
        self.round_rect(x - scale * 2, y - scale * 2, x + w + scale, y + 9 * scale, scale * 2, panel)
        self.text(x, y, string, scale, colour)

    # -- composition ----------------------------------------------------------

    def paste(self, other, x, y):
        """Draws another canvas over this one at (x, y), honouring its alpha."""
        for sy in range(other.height):
            ty = y + sy
            if ty < 0 or ty >= self.height:
                continue
            for sx in range(other.width):
                i = (sy * other.width + sx) * 4
                a = other.px[i + 3]
                if a:
                    self.blend(x + sx, ty, tuple(other.px[i:i + 4]), 1.0)

    def crop(self, x, y, w, h):
        out = Canvas(w, h)
        for row in range(h):
            si = ((y + row) * self.width + x) * 4
            out.px[row * w * 4:(row + 1) * w * 4] = self.px[si:si + w * 4]
        return out

    def rgb(self):
        out = bytearray(self.width * self.height * 3)
        out[0::3] = self.px[0::4]
        out[1::3] = self.px[1::4]
        out[2::3] = self.px[2::4]
        return out

    def alpha(self):
        return bytes(self.px[3::4])


def text_width(string, scale):
    return len(string) * 6 * scale - scale


def _rgba(c):
    return tuple(c) if len(c) == 4 else (c[0], c[1], c[2], 255)


def _clamp(v):
    return 0 if v < 0 else 255 if v > 255 else v


# -- files ---------------------------------------------------------------------


def write_png(path, canvas, with_alpha):
    """PNG of colour type 6 (RGBA) or 2 (RGB), 8 bits, no filtering."""
    if with_alpha:
        data, bpp, ctype = canvas.px, 4, 6
    else:
        data, bpp, ctype = canvas.rgb(), 3, 2
    stride = canvas.width * bpp
    raw = bytearray()
    for y in range(canvas.height):
        raw.append(0)
        raw += data[y * stride:(y + 1) * stride]

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, ctype, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b"")
    _write(path, png)


def write_bmp(path, canvas, alpha_plane=False, bits=24):
    """BMP, bottom-up rows. 24 bits: BGR rows padded to 4 bytes, with alpha_plane the opacity
    bytes follow the rows (rows of width bytes, also bottom-up) and reserved 1 is set to 1.
    32 bits: BGRA rows."""
    w, h = canvas.width, canvas.height
    if bits == 32:
        stride = w * 4
    else:
        stride = (w * 3 + 3) & ~3
    pixels = bytearray(stride * h)
    for y in range(h):
        src = canvas.px[y * w * 4:(y + 1) * w * 4]
        off = (h - 1 - y) * stride
        if bits == 32:
            row = bytearray(w * 4)
            row[0::4] = src[2::4]
            row[1::4] = src[1::4]
            row[2::4] = src[0::4]
            row[3::4] = src[3::4]
            pixels[off:off + w * 4] = row
        else:
            row = bytearray(w * 3)
            row[0::3] = src[2::4]
            row[1::3] = src[1::4]
            row[2::3] = src[0::4]
            pixels[off:off + w * 3] = row
    extra = bytearray()
    if alpha_plane and bits == 24:
        a = canvas.alpha()
        for y in range(h - 1, -1, -1):
            extra += a[y * w:(y + 1) * w]
    offset = 14 + 40
    size = offset + len(pixels) + len(extra)
    reserved1 = 1 if (alpha_plane and bits == 24) else 0
    head = struct.pack("<2sIHHI", b"BM", size, reserved1, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(pixels), 2835, 2835, 0, 0)
    _write(path, head + info + bytes(pixels) + bytes(extra))


def _write(path, data):
    with open(path, "wb") as f:
        f.write(data)


# -- the 5 x 7 font: one row a number, bit 4 the left column ---------------------

_GLYPHS = {
    " ": "00000 00000 00000 00000 00000 00000 00000",
    "A": "01110 10001 10001 11111 10001 10001 10001",
    "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01110 10001 10000 10000 10000 10001 01110",
    "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111",
    "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01110 10001 10000 10111 10001 10001 01111",
    "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "01110 00100 00100 00100 00100 00100 01110",
    "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001",
    "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001",
    "N": "10001 10001 11001 10101 10011 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110",
    "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101",
    "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110",
    "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110",
    "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010",
    "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 01010 00100 00100 00100 00100",
    "Z": "11111 00001 00010 00100 01000 10000 11111",
    "0": "01110 10001 10011 10101 11001 10001 01110",
    "1": "00100 01100 00100 00100 00100 00100 01110",
    "2": "01110 10001 00001 00010 00100 01000 11111",
    "3": "11111 00010 00100 00010 00001 10001 01110",
    "4": "00010 00110 01010 10010 11111 00010 00010",
    "5": "11111 10000 11110 00001 00001 10001 01110",
    "6": "00110 01000 10000 11110 10001 10001 01110",
    "7": "11111 00001 00010 00100 01000 01000 01000",
    "8": "01110 10001 10001 01110 10001 10001 01110",
    "9": "01110 10001 10001 01111 00001 00010 01100",
    "-": "00000 00000 00000 11111 00000 00000 00000",
    "_": "00000 00000 00000 00000 00000 00000 11111",
    ".": "00000 00000 00000 00000 00000 01100 01100",
    ",": "00000 00000 00000 00000 01100 00100 01000",
    ":": "00000 01100 01100 00000 01100 01100 00000",
    "/": "00001 00001 00010 00100 01000 10000 10000",
    "!": "00100 00100 00100 00100 00100 00000 00100",
    "?": "01110 10001 00001 00010 00100 00000 00100",
    "'": "00100 00100 01000 00000 00000 00000 00000",
    "(": "00010 00100 01000 01000 01000 00100 00010",
    ")": "01000 00100 00010 00010 00010 00100 01000",
    "#": "01010 01010 11111 01010 11111 01010 01010",
    "*": "00000 00100 10101 01110 10101 00100 00000",
    "+": "00000 00100 00100 11111 00100 00100 00000",
    "=": "00000 00000 11111 00000 11111 00000 00000",
    "%": "11000 11001 00010 00100 01000 10011 00011",
}

FONT = {ch: [int(r, 2) for r in rows.split()] for ch, rows in _GLYPHS.items()}
