#!/usr/bin/env python3
"""Draws every picture of the sample game into OUT/<archive>/ (bg, std, ev1, effect, system)."""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from raster import Canvas, text_width, write_bmp, write_png  # noqa: E402
from shell_pictures import shell_pictures  # noqa: E402
from saveload_pictures import saveload_pictures  # noqa: E402
from config_pictures import config_pictures  # noqa: E402
from flow_pictures import flow_pictures  # noqa: E402
from extras_paged_pictures import extras_paged_pictures  # noqa: E402
from extras_sound_pictures import extras_sound_pictures  # noqa: E402

W, H = 1024, 768
CHR_W, CHR_H = 400, 700

# The eye patch of a character: where the eye animation frames go, relative to the sprite.
EYE_X, EYE_Y, EYE_W, EYE_H = 140, 126, 120, 48
# The mouth part that the alias table lays over the sprite.
MOUTH_X, MOUTH_Y, MOUTH_W, MOUTH_H = 170, 192, 60, 28


class Rand:
    """xorshift32, so the scattered stars are the same on every machine and Python."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s

    def uniform(self, lo, hi):
        return lo + (hi - lo) * (self.next() / 4294967296.0)


# -- characters -------------------------------------------------------------------

CHARACTERS = {
    "akane": dict(name="AKANE", hair=(150, 30, 40), dress=(220, 50, 60), sleeve=(180, 35, 50),
                  skin=(250, 222, 200), eyes=(100, 20, 30), accent=(255, 205, 70), style="bow"),
    "midori": dict(name="MIDORI", hair=(40, 105, 50), dress=(70, 170, 95), sleeve=(50, 135, 75),
                   skin=(245, 215, 190), eyes=(20, 70, 30), accent=(60, 60, 60), style="glasses"),
    "aoi": dict(name="AOI", hair=(30, 50, 120), dress=(60, 105, 215), sleeve=(40, 80, 170),
                skin=(250, 226, 206), eyes=(20, 30, 95), accent=(250, 250, 255), style="long"),
}


def draw_eyes(c, ox, oy, state, ch):
    """Both eyes in one of the states open, half, closed; (ox, oy) shifts the sprite coordinates."""
    for ex in (165, 235):
        cx, cy = ex + ox, 150 + oy
        if state == "open":
            c.ellipse(cx, cy, 13, 17, ch["eyes"])
            c.circle(cx + 4, cy - 6, 4.5, (255, 255, 255))
        elif state == "half":
            c.ellipse(cx, cy + 5, 13, 9, ch["eyes"])
            c.line(cx - 15, cy - 3, cx + 15, cy - 3, 3.5, ch["hair"])
        else:
            c.line(cx - 14, cy, cx, cy + 4, 3.0, ch["eyes"])
            c.line(cx, cy + 4, cx + 14, cy, 3.0, ch["eyes"])


def draw_smile(c, ox, oy, ch):
    c.ellipse(200 + ox, 204 + oy, 22, 12, (170, 50, 60))
    c.ellipse(200 + ox, 208 + oy, 12, 5, (240, 120, 130))
    c.rect(MOUTH_X + ox, MOUTH_Y + oy, MOUTH_X + MOUTH_W + ox, 204 + oy, ch["skin"])


def character(key):
    ch = CHARACTERS[key]
    c = Canvas(CHR_W, CHR_H)
    if ch["style"] == "long":
        c.round_rect(88, 120, 312, 430, 60, ch["hair"])
    c.ellipse(200, 145, 112, 122, ch["hair"])
    c.rect(178, 230, 222, 300, ch["skin"])
    # dress with rounded shoulders, sleeves and hands
    c.polygon([(122, 300), (278, 300), (352, 700), (48, 700)], ch["dress"])
    c.ellipse(200, 322, 96, 46, ch["dress"])
    c.polygon([(122, 292), (152, 318), (100, 545), (64, 532)], ch["sleeve"])
    c.polygon([(278, 292), (248, 318), (300, 545), (336, 532)], ch["sleeve"])
    c.circle(80, 552, 21, ch["skin"])
    c.circle(320, 552, 21, ch["skin"])
    c.polygon([(172, 290), (228, 290), (200, 330)], ch["skin"])
    # head
    c.ellipse(200, 150, 90, 100, ch["skin"])
    c.ellipse(200, 72, 100, 48, ch["hair"])
    c.ellipse(113, 172, 22, 70, ch["hair"])
    c.ellipse(287, 172, 22, 70, ch["hair"])
    if ch["style"] == "glasses":
        for ex in (165, 235):
            c.circle(ex, 150, 27, ch["accent"])
            c.circle(ex, 150, 23, ch["skin"])
        c.line(192, 146, 208, 146, 3, ch["accent"])
    draw_eyes(c, 0, 0, "open", ch)
    c.round_rect(186, 203, 214, 209, 3, (190, 80, 90))
    c.ellipse(150, 192, 14, 7, (255, 190, 190, 140))
    c.ellipse(250, 192, 14, 7, (255, 190, 190, 140))
    if ch["style"] == "bow":
        c.polygon([(200, 32), (152, 8), (152, 58)], ch["accent"])
        c.polygon([(200, 32), (248, 8), (248, 58)], ch["accent"])
        c.circle(200, 32, 11, (230, 160, 40))
    elif ch["style"] == "long":
        c.circle(282, 70, 14, ch["accent"])
        c.circle(282, 70, 6, (120, 170, 255))
    # the name on the dress, the file name near the hem
    w = text_width(ch["name"], 7)
    c.text(200 - w // 2, 450, ch["name"], 7, (255, 255, 255))
    return c, ch


def character_parts(ch):
    """The eye strip (open, half, closed) and the smiling mouth of the alias table."""
    eyes = Canvas(EYE_W * 3, EYE_H)
    for k, state in enumerate(("open", "half", "closed")):
        eyes.rect(k * EYE_W, 0, (k + 1) * EYE_W, EYE_H, ch["skin"])
        draw_eyes(eyes, k * EYE_W - EYE_X, -EYE_Y, state, ch)
    mouth = Canvas(MOUTH_W, MOUTH_H, ch["skin"])
    draw_smile(mouth, -MOUTH_X, -MOUTH_Y, ch)
    return eyes, mouth


# -- backgrounds -----------------------------------------------------------------


def hill_scene(top, bottom, far, near, sun):
    c = Canvas(W, H)
    c.vgradient(0, H, top, bottom)
    if sun:
        cx, cy, r, col = sun
        c.circle(cx, cy, r + 18, col[:3] + (70,))
        c.circle(cx, cy, r, col)
    c.ellipse(180, 860, 560, 330, far)
    c.ellipse(620, 1120, 980, 560, near)
    return c


def tree(c, x, base, trunk, leaves):
    c.rect(x - 14, base - 150, x + 14, base, trunk)
    c.circle(x, base - 190, 72, leaves)
    c.circle(x - 50, base - 150, 48, leaves)
    c.circle(x + 52, base - 148, 50, leaves)


def bg_field():
    c = hill_scene((110, 170, 240), (205, 232, 255), (120, 185, 100), (80, 160, 70),
                   (850, 130, 62, (255, 240, 150)))
    tree(c, 820, 560, (110, 75, 45), (40, 120, 50))
    for x, y in ((140, 640), (300, 700), (520, 660), (700, 720), (930, 680)):
        c.circle(x, y, 7, (255, 250, 120))
        c.circle(x, y, 3, (240, 140, 40))
    c.label(24, 24, "BG_FIELD - DAY", 4)
    return c


def bg_clouds():
    c = Canvas(W, H)
    r = Rand(7)
    for k in range(7):
        cx = k * 150 + r.uniform(0, 80)
        cy = r.uniform(60, 330)
        scale = r.uniform(0.7, 1.3)
        for dx, dy, rx, ry in ((0, 0, 70, 34), (-55, 12, 48, 26), (55, 10, 52, 28), (15, -22, 46, 30)):
            for wrap in (-W, 0, W):
                c.ellipse(cx + wrap + dx * scale, cy + dy * scale, rx * scale, ry * scale, (255, 255, 255, 235))
    return c


def bg_evening():
    c = hill_scene((250, 150, 70), (130, 60, 120), (90, 50, 80), (60, 35, 60),
                   (300, 520, 90, (255, 200, 90)))
    tree(c, 820, 560, (50, 30, 40), (45, 30, 50))
    c.label(24, 24, "BG_EVENING - SUNSET", 4)
    return c


def bg_night():
    c = hill_scene((8, 12, 45), (35, 45, 100), (25, 30, 55), (15, 18, 35), None)
    c.circle(790, 150, 58, (245, 245, 210))
    c.circle(815, 135, 52, (12, 18, 55))
    tree(c, 820, 560, (15, 12, 25), (20, 25, 40))
    c.label(24, 24, "BG_NIGHT", 4)
    return c


def bg_stars():
    c = Canvas(W, H)
    r = Rand(2024)
    for _ in range(260):
        x, y = r.uniform(0, W), r.uniform(0, H * 0.75)
        size = r.uniform(0.8, 2.6)
        warm = r.next() & 1
        c.circle(x, y, size, (255, 245, 200) if warm else (220, 235, 255))
    return c


def silhouette(c, x, base, hair, body):
    c.polygon([(x - 55, base - 250), (x + 55, base - 250), (x + 95, base), (x - 95, base)], body)
    c.ellipse(x, base - 250, 58, 30, body)
    c.circle(x, base - 320, 62, hair)


def ev_sunset():
    c = Canvas(W, H)
    c.vgradient(0, H, (255, 120, 60), (120, 40, 90))
    c.circle(512, 470, 230, (255, 200, 100, 80))
    c.circle(512, 470, 170, (255, 215, 120))
    c.ellipse(512, 1000, 900, 420, (50, 25, 45))
    for x, ch in ((330, "akane"), (512, "midori"), (694, "aoi")):
        col = CHARACTERS[ch]
        silhouette(c, x, 768, tuple(v // 3 for v in col["hair"]), tuple(v // 3 for v in col["dress"]))
    c.label(24, 24, "EVENT CG 01 - SUNSET", 4)
    return c


def ev_night():
    c = Canvas(W, H)
    c.vgradient(0, H, (5, 8, 35), (40, 40, 110))
    stars = bg_stars()
    c.paste(stars.crop(0, 0, W, 520), 0, 0)
    c.line(120, 90, 420, 210, 4, (255, 255, 230, 200))
    c.circle(420, 210, 6, (255, 255, 240))
    c.ellipse(512, 1000, 900, 420, (15, 15, 35))
    for x, ch in ((330, "akane"), (512, "midori"), (694, "aoi")):
        col = CHARACTERS[ch]
        silhouette(c, x, 768, tuple(v // 2 for v in col["hair"]), tuple(v // 2 for v in col["dress"]))
    c.label(24, 24, "EVENT CG 02 - SHOOTING STAR", 4)
    return c


def hl_sunset():
    """Thumbnail overlay mask of the sunset CG, grey levels: white is where the overlay shows."""
    c = Canvas(W, H, (0, 0, 0))
    white, black = (255, 255, 255), (0, 0, 0)
    c.rect(0, 0, W, H, white)
    c.rect(16, 16, W - 16, H - 16, black)
    c.circle(930, 94, 60, white)
    c.circle(930, 94, 50, black)
    c.text(906, 80, "CG", 5, white)
    return c


# -- effects ---------------------------------------------------------------------


def fx_star(size):
    c = Canvas(160, 160)
    cx = cy = 80
    c.circle(cx, cy, 30 * size + 6, (255, 240, 160, 90))
    long_, short = 74 * size, 13 * size
    c.polygon([(cx, cy - long_), (cx + short, cy), (cx, cy + long_), (cx - short, cy)], (255, 215, 70))
    c.polygon([(cx - long_, cy), (cx, cy - short), (cx + long_, cy), (cx, cy + short)], (255, 215, 70))
    c.circle(cx, cy, 10 * size + 2, (255, 255, 230))
    return c


def fx_pinwheel():
    c = Canvas(240, 240)
    cx = cy = 120
    colours = ((230, 60, 60), (250, 210, 60), (70, 180, 90), (70, 110, 230))
    for k, col in enumerate(colours):
        a = k * math.pi / 2
        tip = (cx + 110 * math.cos(a), cy + 110 * math.sin(a))
        side = (cx + 78 * math.cos(a + 0.9), cy + 78 * math.sin(a + 0.9))
        c.polygon([(cx, cy), tip, side], col)
    c.circle(cx, cy, 14, (255, 255, 255))
    c.circle(cx, cy, 6, (120, 120, 120))
    return c


def fx_chime():
    """A wind chime hanging from its top centre, for the pendulum."""
    c = Canvas(120, 260)
    c.line(60, 0, 60, 70, 2.5, (90, 90, 90))
    dome = [(60 + 44 * math.cos(t), 108 - 40 * math.sin(t)) for t in (math.pi * k / 24 for k in range(25))]
    c.polygon(dome, (150, 210, 250, 230))
    c.line(60, 104, 60, 160, 2, (90, 90, 90))
    c.round_rect(42, 160, 78, 255, 4, (250, 240, 200))
    c.text(53, 170, "NVX", 2, (200, 60, 60))
    return c


# -- weather (weather.txt) and the panic cover -------------------------------------
# The snow flakes are added onto the frame (black adds nothing); the leaf sheets are rows of animation
# frames on pure green, the colour key the rotated drawing leaves out, with hard edges so that no green
# fringe shows.

KEY_GREEN = (0, 255, 0)


def snow_flake(size, soft, level):
    """A round flake, brightest in the middle; soft widens the glow."""
    c = Canvas(size, size, (0, 0, 0))
    r = size / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - r, y + 0.5 - r) / r
            v = max(0.0, 1.0 - d) ** soft
            c.hspan(x, x + 1, y, (round(level * v),) * 3)
    return c


def snow_crystal():
    """A small six-armed crystal."""
    c = Canvas(16, 16, (0, 0, 0))
    for k in range(3):
        a = k * math.pi / 3
        dx, dy = 7 * math.cos(a), 7 * math.sin(a)
        c.line(8 - dx, 8 - dy, 8 + dx, 8 + dy, 1.6, (230, 235, 255))
    c.circle(8, 8, 2, (255, 255, 255))
    return c


def key_out(c):
    """Pixels less than half covered become the colour key, the rest opaque."""
    p = c.px
    for i in range(0, len(p), 4):
        if p[i + 3] < 128:
            p[i:i + 4] = bytes(KEY_GREEN + (255,))
        else:
            p[i + 3] = 255
    return c


def leaf_sheet(frame_w, frame_h, frames, shape, front, back, vein):
    """One leaf turning over as it falls: frame k squeezes it sideways by cos(2 pi k / frames) and shows
    its paler back while turned away."""
    c = Canvas(frame_w * frames, frame_h)
    for k in range(frames):
        turn = math.cos(2 * math.pi * k / frames)
        sx = max(abs(turn), 0.18)
        colour = front if turn >= 0 else back
        cx, cy = k * frame_w + frame_w / 2.0, frame_h / 2.0
        for part in shape:
            c.polygon([(cx + x * sx, cy + y) for x, y in part], colour)
        for (x0, y0), (x1, y1) in vein:
            c.line(cx + x0 * sx, cy + y0, cx + x1 * sx, cy + y1, 1.5, tuple(v * 2 // 3 for v in colour))
    return key_out(c)


def oval_leaf(rx, ry, points=24):
    """A pointed oval about the origin, long side across (x), as one convex outline."""
    out = []
    for i in range(points):
        t = 2 * math.pi * i / points
        out.append((rx * math.cos(t), ry * math.sin(t) * (0.55 + 0.45 * abs(math.sin(t)))))
    return [out]


def maple_leaf(r):
    """Five broad lobes around a solid middle, the lower ones shorter, each a convex kite."""
    base = r * 0.3
    parts = [[(0.5 * r * math.cos(a), base + 0.5 * r * math.sin(a)) for a in (2 * math.pi * i / 12 for i in range(12))]]
    for k, length in zip(range(5), (0.6, 0.95, 1.0, 0.95, 0.6)):
        a = -math.pi / 2 + (k - 2) * 0.9
        tip = (length * r * math.cos(a), base + length * r * math.sin(a))
        left = (0.62 * r * math.cos(a - 0.42), base + 0.62 * r * math.sin(a - 0.42))
        right = (0.62 * r * math.cos(a + 0.42), base + 0.62 * r * math.sin(a + 0.42))
        parts.append([(0, base), left, tip, right])
    parts.append([(-2, base), (2, base), (2, r * 1.1), (-2, r * 1.1)])
    return parts


def chaha(index):
    if index == 0:  # an orange oval leaf: 6 frames of 80 x 64
        return leaf_sheet(80, 64, 6, oval_leaf(34, 20), (235, 130, 40), (200, 150, 90), [((-30, 0), (30, 0))])
    if index == 1:  # a red maple leaf: 8 frames of 80 x 80
        return leaf_sheet(80, 80, 8, maple_leaf(30), (200, 45, 35), (170, 90, 70), [((0, 9), (0, 33))])
    # a long yellow leaf: 8 frames of 112 x 48
    return leaf_sheet(112, 48, 8, oval_leaf(50, 15), (240, 200, 50), (210, 190, 120), [((-46, 0), (46, 0))])


def panic_cover():
    """What the panic key shows: a text editor with a dull memo, filling the screen."""
    c = Canvas(W, H, (255, 255, 255))
    c.vgradient(0, 30, (40, 80, 160), (20, 50, 120))
    c.text(34, 9, "UNTITLED - NOTEPAD", 2, (255, 255, 255))
    c.rect(10, 8, 24, 22, (250, 250, 250))
    for k, x in enumerate((W - 90, W - 60, W - 30)):
        c.rect(x, 6, x + 24, 24, (212, 208, 200))
        mark = ("_", "O", "X")[k]
        c.text(x + 7, 9, mark, 2, (0, 0, 0))
    c.rect(0, 30, W, 52, (236, 233, 216))
    x = 10
    for word in ("FILE", "EDIT", "FORMAT", "VIEW", "HELP"):
        x += c.text(x, 37, word, 1, (0, 0, 0)) + 18
    c.rect(0, 52, W, 53, (160, 160, 160))
    lines = ("MEETING NOTES", "", "- BUDGET REVIEW MOVED TO THURSDAY 10:00", "- SEND THE FIGURES FOR Q3 TO ACCOUNTS",
             "- ROOM B IS BOOKED UNTIL NOON", "", "TO DO:", "  CHECK THE INVOICES", "  CALL THE PRINTER SERVICE",
             "  UPDATE THE SPREADSHEET")
    for k, line in enumerate(lines):
        c.text(8, 62 + k * 22, line, 2, (0, 0, 0))
    c.rect(8, 62 + len(lines) * 22, 10, 62 + len(lines) * 22 + 16, (0, 0, 0))
    c.rect(W - 17, 53, W, H - 22, (236, 233, 216))
    c.rect(W - 15, 70, W - 2, 160, (200, 198, 190))
    c.rect(0, H - 22, W, H, (236, 233, 216))
    c.text(W - 190, H - 15, "LN 11, COL 1", 1, (0, 0, 0))
    return c


def movie_key():
    """The key picture the sample's movie is disguised with: a small brass key."""
    c = Canvas(48, 48, (40, 40, 60))
    c.circle(14, 24, 10, (210, 170, 60))
    c.circle(14, 24, 4, (40, 40, 60))
    c.rect(22, 21, 44, 27, (210, 170, 60))
    c.rect(34, 27, 38, 34, (210, 170, 60))
    c.rect(40, 27, 44, 32, (210, 170, 60))
    return c


def weather_pictures():
    """The weather scene's pictures and the panic cover (folder, file name, writer)."""
    return [
        ("effect", "雪.bmp", _bmp(lambda: snow_flake(16, 1.6, 255))),
        ("effect", "雪2.bmp", _bmp(lambda: snow_flake(12, 2.4, 200))),
        ("effect", "雪3.bmp", _bmp(snow_crystal)),
    ] + [
        ("effect", "chaha%02d.bmp" % k, _bmp(lambda k=k: chaha(k))) for k in range(3)
    ] + [
        ("system", "panic.bmp", _bmp(panic_cover)),
    ]


# -- output ----------------------------------------------------------------------


def _sprite(key):
    return character(key)[0]


def _eyes():
    return character_parts(CHARACTERS["akane"])[0]


def _smile():
    return character_parts(CHARACTERS["akane"])[1]


def _png(draw, alpha):
    return lambda p: write_png(p, draw(), alpha)


def _bmp(draw, **kw):
    return lambda p: write_bmp(p, draw(), **kw)


# archive folder, file name, writer. Each folder becomes one sub-archive of pictures.
PICTURES = [
    ("bg", "bg_field.png", _png(bg_field, False)),
    ("bg", "bg_clouds.png", _png(bg_clouds, True)),
    ("bg", "bg_evening.bmp", _bmp(bg_evening)),
    ("bg", "bg_night.png", _png(bg_night, False)),
    ("bg", "bg_stars.png", _png(bg_stars, True)),
    ("std", "chr_akane.png", _png(lambda: _sprite("akane"), True)),
    ("std", "chr_akane_eye.png", _png(_eyes, True)),
    ("std", "chr_akane_smile.png", _png(_smile, True)),
    ("std", "chr_midori.bmp", _bmp(lambda: _sprite("midori"), alpha_plane=True)),
    ("std", "chr_aoi.png", _png(lambda: _sprite("aoi"), True)),
    ("ev1", "ev_sunset.png", _png(ev_sunset, False)),
    ("ev1", "ev_night.png", _png(ev_night, False)),
] + [
    ("effect", "fx_star_%d.png" % k, _png(lambda s=size: fx_star(s), True))
    for k, size in enumerate((0.35, 0.55, 0.75, 1.0, 0.8, 0.55))
] + [
    ("effect", "fx_pinwheel.bmp", _bmp(fx_pinwheel, bits=32)),
    ("effect", "fx_chime.png", _png(fx_chime, True)),
    ("system", "hl_sunset.bmp", _bmp(hl_sunset)),
]
PICTURES += weather_pictures()
PICTURES += shell_pictures()
PICTURES += saveload_pictures()
PICTURES += flow_pictures()
PICTURES += extras_paged_pictures((ev_sunset, ev_night, bg_field))

# -- transitions: masks and the tile pattern of transitions.txt ---------------------


def _grey(values):
    """A Canvas of the screen's size from one grey level (0..255) a pixel, rows top to bottom."""
    c = Canvas(W, H)
    c.px[0::4] = values
    c.px[1::4] = values
    c.px[2::4] = values
    c.px[3::4] = b"\xff" * (W * H)
    return c


def mask_wipe():
    """Dark on the left, light on the right: MaskCross changes the screen from left to right."""
    row = bytes(x * 255 // (W - 1) for x in range(W))
    return _grey(row * H)


def mask_ring():
    """Light in the centre, dark at the corners."""
    far = math.hypot(W / 2, H / 2)
    values = bytearray(W * H)
    for y in range(H):
        dy = y - H / 2 + 0.5
        for x in range(W):
            values[y * W + x] = 255 - int(math.hypot(x - W / 2 + 0.5, dy) * 255 / far)
    return _grey(values)


def mask_blocks():
    """Blocks of 32 x 32 at scattered levels: ImageBlind switches them one by one."""
    rnd = Rand(2024)
    levels = [[rnd.next() & 255 for _ in range(W // 32)] for _ in range(H // 32)]
    values = bytearray()
    for y in range(H):
        values += b"".join(bytes([v]) * 32 for v in levels[y // 32])
    return _grey(values)


def pat_diamond():
    """Eight tiles of 64 x 64 side by side: black with a see-through diamond that grows from nothing to
    the whole tile, so Pattern opens the new screen through a grid of diamonds."""
    frames, size = 8, 64
    c = Canvas(frames * size, size)
    for f in range(frames):
        r = f * size / (frames - 1)
        for y in range(size):
            for x in range(size):
                if abs(x - size / 2 + 0.5) + abs(y - size / 2 + 0.5) >= r:
                    i = (y * c.width + f * size + x) * 4
                    c.px[i:i + 4] = b"\x10\x10\x20\xff"
    return c


PICTURES += [
    ("effect", "mask_wipe.png", _png(mask_wipe, False)),
    ("effect", "mask_ring.png", _png(mask_ring, False)),
    ("effect", "mask_blocks.png", _png(mask_blocks, False)),
    ("effect", "pat_diamond.png", _png(pat_diamond, True)),
]


# -- message windows -------------------------------------------------------------

# Window 0's frame "win.BMP" is made by the engine: pure magenta becomes the configured tint, pure green is
# left out, and alpha 93 becomes the configured frame alpha. Its edges are drawn without anti-aliasing,
# since only pixels of exactly these values are replaced.
KEY_TINT = (255, 0, 255)
KEY_OUT = (0, 255, 0)
KEY_ALPHA = 93
WIN_W, WIN_H = 1024, 200


def _in_round_rect(x, y, x0, y0, x1, y1, r):
    """Whether the pixel centre (x + 0.5, y + 0.5) lies inside the rounded rectangle."""
    px, py = x + 0.5, y + 0.5
    if px < x0 or px >= x1 or py < y0 or py >= y1:
        return False
    cx = min(max(px, x0 + r), x1 - r)
    cy = min(max(py, y0 + r), y1 - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def win_frame():
    c = Canvas(WIN_W, WIN_H, KEY_OUT + (255,))
    rim = (235, 235, 245, 230)
    line = (200, 200, 215, KEY_ALPHA)
    for y in range(WIN_H):
        for x in range(WIN_W):
            if _in_round_rect(x, y, 14, 10, WIN_W - 14, WIN_H - 6, 20):
                colour = KEY_TINT + (KEY_ALPHA,)
                if not _in_round_rect(x, y, 17, 13, WIN_W - 17, WIN_H - 9, 17):
                    colour = rim
                elif y == 20 and 40 <= x < WIN_W - 40:
                    colour = line
                i = (y * WIN_W + x) * 4
                c.px[i:i + 4] = bytes(colour)
    return c


# The speakers with a plate of their own in "name.bmp" (the others get their name drawn); "name.csv"
# (sample/src/dat/) gives each plate's rectangle: 200 x 36 from y = 36 x row.
NAME_PLATES = (("AKANE", (200, 50, 70)), ("MIDORI", (50, 140, 80)))
PLATE_W, PLATE_H = 200, 36


def name_plates():
    c = Canvas(PLATE_W, PLATE_H * len(NAME_PLATES))
    for row, (name, colour) in enumerate(NAME_PLATES):
        y = row * PLATE_H
        c.round_rect(2, y + 3, PLATE_W - 2, y + PLATE_H - 3, 12, (255, 255, 255, 235))
        c.round_rect(5, y + 6, PLATE_W - 5, y + PLATE_H - 6, 9, colour)
        w = text_width(name, 3)
        c.text((PLATE_W - w) // 2, y + 8, name, 3, (255, 255, 255))
    return c


def click_wait_icon():
    """Nine 48 x 40 frames side by side: a triangle that drops and comes back, with a glow."""
    c = Canvas(48 * 9, 40)
    for f in range(9):
        x0 = f * 48
        dy = 6 * math.sin(math.pi * f / 8)
        c.circle(x0 + 24, 18 + dy, 13, (255, 230, 150, 70))
        c.polygon([(x0 + 13, 10 + dy), (x0 + 35, 10 + dy), (x0 + 24, 28 + dy)], (255, 236, 170))
        c.polygon([(x0 + 17, 12 + dy), (x0 + 31, 12 + dy), (x0 + 24, 23 + dy)], (250, 180, 60))
    return c


def vertical_window():
    """The frame of window 1, where the sample writes vertically."""
    c = Canvas(240, 460)
    c.round_rect(0, 0, 240, 460, 22, (235, 225, 245, 220))
    c.round_rect(4, 4, 236, 456, 19, (40, 25, 70, 170))
    return c


MESSAGE_PICTURES = [
    ("system", "win.BMP", _bmp(win_frame, alpha_plane=True)),
    ("system", "name.bmp", _bmp(name_plates, bits=32)),
    ("system", "icon.bmp", _bmp(click_wait_icon, bits=32)),
    ("system", "win_tate.png", _png(vertical_window, True)),
]
PICTURES += MESSAGE_PICTURES


# -- the backlog: the dimming backdrop, its frame and the parts sheet ----------------------------


def backlog_dim():
    """"bg_a.BMP": multiplied over the game screen at the window opacity, a dusk blue."""
    c = Canvas(W, H)
    c.vgradient(0, H, (70, 80, 130, 255), (40, 45, 90, 255))
    return c


def backlog_veil():
    """"bg_b.BMP": a light veil at the top and the bottom of the screen."""
    c = Canvas(W, H)
    c.vgradient(0, 40, (20, 25, 60, 160), (20, 25, 60, 0))
    c.vgradient(H - 40, H, (20, 25, 60, 0), (20, 25, 60, 160))
    return c


def backlog_frame():
    """"log.BMP": the title and the groove of the scroll bar."""
    c = Canvas(W, H)
    c.text(14, 4, "LOG", 2, (230, 230, 250))
    c.round_rect(952, 40, 984, 704, 14, (10, 10, 30, 140))
    c.round_rect(958, 46, 978, 698, 10, (120, 130, 180, 90))
    return c


def backlog_parts():
    """"log_parts.BMP": three row frames (plain, under the mouse, pressed) 904 x 176 down the left; at
    y = 528 the return button's three states (72 x 32 from x = 0, 80, 160) and the thumb's three (40 x 40
    from x = 240, 280, 320); at y = 560 the voice button's three states."""
    c = Canvas(904, 592)
    rows = (((210, 215, 240, 200), (30, 35, 70, 110)),
            ((255, 235, 170, 230), (60, 60, 100, 140)),
            ((255, 200, 120, 240), (90, 70, 60, 160)))
    for k, (rim, fill) in enumerate(rows):
        y = 176 * k
        c.round_rect(2, y + 2, 902, y + 174, 14, rim)
        c.round_rect(5, y + 5, 899, y + 171, 11, fill)
    buttons = ((150, 160, 210), (200, 210, 255), (250, 190, 110))
    for k, colour in enumerate(buttons):
        x = 80 * k
        c.round_rect(x, 528, x + 72, 560, 10, (255, 255, 255, 230))
        c.round_rect(x + 3, 531, x + 69, 557, 8, colour + (255,))
        c.text(x + 14, 536, "BACK", 2, (30, 30, 60))
        c.round_rect(x, 560, x + 72, 592, 10, (255, 255, 255, 230))
        c.round_rect(x + 3, 563, x + 69, 589, 8, colour + (255,))
        c.text(x + 8, 568, "VOICE", 2, (30, 30, 60))
        tx = 240 + 40 * k
        c.circle(tx + 20, 548, 18, (255, 255, 255, 235))
        c.circle(tx + 20, 548, 14, colour + (255,))
    return c


BACKLOG_PICTURES = [
    ("system", "bg_a.BMP", _bmp(backlog_dim)),
    ("system", "bg_b.BMP", _bmp(backlog_veil, bits=32)),
    ("system", "log.BMP", _bmp(backlog_frame, bits=32)),
    ("system", "log_parts.BMP", _bmp(backlog_parts, bits=32)),
]
PICTURES += BACKLOG_PICTURES
# -- choices ---------------------------------------------------------------------

# The engine reads these by name: "command.bmp" (the text choice's button, three states of 48 rows),
# "countdown1.bmp" .. "countdown5.bmp" (30 frames of 512 x 96, five a row, for each second remaining),
# "zap.bmp" (the zap bar: buttons of 256 x 64 by picture row, hovered at x 256, the header at (0, 512)).
COMMAND_W, COMMAND_H = 944, 48
ZAP_LABELS = ("MEMO", "MAP", "HINT")
# The mask choice's three regions: hit-mask colour, centre and what each one is.
MASK_REGIONS = (((255, 0, 0), (250, 380), "DOOR"), ((0, 255, 0), (512, 300), "WINDOW"),
                ((0, 0, 255), (774, 380), "CHEST"))


def command_buttons():
    c = Canvas(COMMAND_W, COMMAND_H * 3)
    looks = (((20, 30, 70, 200), (120, 140, 200, 230)), ((40, 80, 170, 220), (200, 220, 255, 255)),
             ((170, 90, 20, 230), (255, 220, 120, 255)))
    for state, (fill, rim) in enumerate(looks):
        y = state * COMMAND_H
        c.round_rect(0, y + 2, COMMAND_W, y + COMMAND_H - 2, 14, rim)
        c.round_rect(3, y + 5, COMMAND_W - 3, y + COMMAND_H - 5, 11, fill)
    return c


def countdown_sheet(seconds):
    """Frame d of the sheet for `seconds` left: the digit and a bar that empties through the second."""
    c = Canvas(2560, 576)
    colour = ((255, 90, 70), (255, 150, 60), (250, 210, 70), (150, 220, 90), (110, 190, 250))[seconds - 1]
    for d in range(30):
        x0, y0 = 512 * (d % 5), 96 * (d // 5)
        c.round_rect(x0 + 8, y0 + 12, x0 + 504, y0 + 84, 16, (0, 0, 0, 150))
        c.text(x0 + 28, y0 + 20, str(seconds), 8, colour)
        left = int(380 * (30 - d) / 30)
        c.rect(x0 + 100, y0 + 40, x0 + 100 + left, y0 + 56, colour + (255,))
        c.rect(x0 + 100 + left, y0 + 40, x0 + 480, y0 + 56, (255, 255, 255, 60))
    return c


def zap_picture():
    c = Canvas(512, 544)
    for row, label in enumerate(ZAP_LABELS):
        for hovered in (0, 1):
            x0, y0 = 256 * hovered, 64 * row
            c.round_rect(x0 + 4, y0 + 4, x0 + 252, y0 + 60, 14, (255, 240, 200, 240) if hovered else (230, 230, 240, 220))
            c.round_rect(x0 + 8, y0 + 8, x0 + 248, y0 + 56, 11, (200, 100, 30, 230) if hovered else (40, 50, 90, 220))
            c.text(x0 + 128 - text_width(label, 4) // 2, y0 + 18, label, 4, (255, 255, 255))
    c.round_rect(0, 512, 256, 544, 10, (20, 20, 30, 200))
    c.text(128 - text_width("SHORTCUT", 2) // 2, 521, "SHORTCUT", 2, (255, 230, 150))
    return c


def _mask_shape(c, index, colour, grow=0):
    (cx, cy) = MASK_REGIONS[index][1]
    if index == 0:
        c.round_rect(cx - 90 - grow, cy - 150 - grow, cx + 90 + grow, cy + 150 + grow, 12, colour)
    elif index == 1:
        c.rect(cx - 110 - grow, cy - 80 - grow, cx + 110 + grow, cy + 80 + grow, colour)
    else:
        c.rect(cx - 100 - grow, cy - 60 - grow, cx + 100 + grow, cy + 70 + grow, colour)


def mask_room():
    """The room of the mask choice: a door, a window and a chest on a wall."""
    c = Canvas(W, H, (70, 60, 80, 255))
    c.rect(0, 560, W, H, (110, 80, 60, 255))
    looks = ((150, 90, 50), (150, 200, 240), (170, 120, 40))
    for i, (_, (cx, cy), name) in enumerate(MASK_REGIONS):
        _mask_shape(c, i, looks[i] + (255,))
        c.text(cx - text_width(name, 3) // 2, cy + 170 if i != 1 else cy + 100, name, 3, (255, 255, 255))
    c.label(40, 40, "CLICK THE DOOR, THE WINDOW OR THE CHEST", 3)
    return c


def mask_hit():
    c = Canvas(W, H, (0, 0, 0, 255))
    for i, (colour, _, _) in enumerate(MASK_REGIONS):
        _mask_shape(c, i, colour + (255,))
    return c


def mask_hover(index):
    c = Canvas(W, H)
    _mask_shape(c, index, (255, 240, 120, 120), grow=8)
    return c


def choice_pictures():
    """The pictures of the choices' scene (folder, file name, writer)."""
    return [
        ("system", "command.bmp", _bmp(command_buttons, bits=32)),
        ("system", "zap.bmp", _bmp(zap_picture, bits=32)),
        ("bg", "bg_room.png", _png(mask_room, False)),
        ("system", "mask_hit.bmp", _bmp(mask_hit)),
    ] + [
        ("system", "countdown%d.bmp" % n, _bmp(lambda n=n: countdown_sheet(n), bits=32)) for n in range(1, 6)
    ] + [
        ("system", "mask_hover%d.png" % i, _png(lambda i=i: mask_hover(i), True)) for i in range(3)
    ]


PICTURES += choice_pictures()
PICTURES += [("system", "鍵.bmp", _bmp(movie_key))]
PICTURES += config_pictures()
PICTURES += extras_sound_pictures()


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("out", nargs="?")
    ap.add_argument("--list", action="store_true", help="print folder/name of every picture and stop")
    ap.add_argument("--stamp")
    args = ap.parse_args()
    if args.list:
        for folder, name, _ in PICTURES:
            print("%s/%s" % (folder, name))
        return
    if not args.out:
        ap.error("the output folder is missing")
    for folder, name, write in PICTURES:
        os.makedirs(os.path.join(args.out, folder), exist_ok=True)
        write(os.path.join(args.out, folder, name))
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("pictures\n")


if __name__ == "__main__":
    main()
