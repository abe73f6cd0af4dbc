"""The pictures of the paged extras screens: the CG gallery (album), the scene replay (replay) and the
animation mode (anime). Each has a page picture, a parts sheet (tabs, close, page tabs or arrows, the
locked picture at (0, 120)), a thumbnail sheet (one row per picture number: normal, hovered, pressed)
and a name sheet (160 x 24 plates). make_pictures.py adds them to its PICTURES table; the event pictures
of the gallery come from there. The places here match sample/src/sys/system6-1/-2/-5.csv."""

from raster import Canvas, text_width, write_bmp, write_png

W, H = 1024, 768

TAB_W, TAB_H = 160, 40
CLOSE_W, CLOSE_H = 100, 40
PAGE_W, PAGE_H = 56, 36
NAME_W, NAME_H = 160, 24
TABS = ("CG GALLERY", "SCENES", "ANIMATION")

# Each screen: entry size, entry places, title, the names of its picture numbers (from 1).
SCREENS = {
    "album": dict(size=(180, 135), cols=5, rows=2, x0=32, dx=196, y0=120, dy=260, title="CG GALLERY",
                  names=("SUNSET", "SHOOTING STAR", "HILL AT NIGHT", "BOTH SKIES", "THE HILL")),
    "replay": dict(size=(288, 144), cols=3, rows=2, x0=40, dx=328, y0=120, dy=260, title="SCENE REPLAY",
                   names=("SUNSET TALK", "NIGHT WALK", "MORNING")),
    "anime": dict(size=(220, 140), cols=4, rows=2, x0=40, dx=240, y0=130, dy=260, title="ANIMATION",
                  names=("FALLING STARS", "PINWHEEL")),
}

PANEL = (16, 20, 44, 210)
INK = (240, 240, 250)
GOLD = (255, 210, 90)


def places(key):
    s = SCREENS[key]
    w, h = s["size"]
    return [(s["x0"] + s["dx"] * c, s["y0"] + s["dy"] * r, w, h) for r in range(s["rows"]) for c in range(s["cols"])]


def page_picture(key, page_tabs):
    """A see-through panel with the title and a frame behind every entry slot."""
    s = SCREENS[key]
    c = Canvas(W, H)
    c.round_rect(16, 100, W - 16, H - 16, 16, PANEL)
    c.text(868 - text_width(s["title"], 3), 50, s["title"], 3, GOLD)
    for x, y, w, h in places(key):
        c.round_rect(x - 4, y - 4, x + w + 4, y + h + 4, 6, (60, 70, 110, 255))
        c.rect(x, y, x + w, y + h, (25, 28, 50, 255))
        c.round_rect(x + 12, y + 146, x + w - 4 if w > 180 else x + w, y + 174, 6, (40, 46, 80, 230))
    if page_tabs:
        c.text(352 - text_width("PAGE", 2) - 12, 692, "PAGE", 2, INK)
    return c


def button(c, x, y, w, h, word, state, scale=2):
    """Idle, hovered and pressed or selected looks of a button."""
    face = ((46, 56, 104), (80, 110, 190), (220, 140, 50))[state]
    c.round_rect(x + 1, y + 1, x + w - 1, y + h - 1, 8, (12, 14, 28))
    c.round_rect(x + 3, y + 3, x + w - 3, y + h - 3, 7, face)
    c.text(x + (w - text_width(word, scale)) // 2, y + (h - 7 * scale) // 2, word, scale, (255, 255, 255))


def locked_picture(w, h):
    c = Canvas(w, h, (34, 36, 48))
    for k in range(-h, w, 16):
        c.line(k, h, k + h, 0, 5, (44, 46, 60))
    # A padlock.
    cx, cy = w // 2, h // 2 - 6
    c.circle(cx, cy - 10, 16, (150, 150, 165))
    c.circle(cx, cy - 10, 10, (34, 36, 48))
    c.round_rect(cx - 22, cy - 8, cx + 22, cy + 24, 5, (150, 150, 165))
    c.circle(cx, cy + 6, 4, (34, 36, 48))
    c.text(cx - text_width("LOCKED", 2) // 2, h - 26, "LOCKED", 2, (150, 150, 165))
    return c


def parts_sheet(key):
    """Tabs (tab t, state s at (160 s, 40 t)), close at (480, 40 s), page tabs (page p, state s at
    (480 + 56 s, 120 + 36 p)), the previous and next arrows at (660, 120 + 36 s) and (720, 120 + 36 s),
    the locked picture at (0, 120)."""
    w, h = SCREENS[key]["size"]
    c = Canvas(780, max(120 + h, 300))
    for t, word in enumerate(TABS):
        for s in range(3):
            button(c, s * TAB_W, t * TAB_H, TAB_W, TAB_H, word, s)
    for s in range(3):
        button(c, 480, s * CLOSE_H, CLOSE_W, CLOSE_H, "CLOSE", s)
        for p in range(5):
            button(c, 480 + s * PAGE_W, 120 + p * PAGE_H, PAGE_W, PAGE_H, str(p + 1), s)
        button(c, 660, 120 + s * PAGE_H, PAGE_W, PAGE_H, "PREV", s)
        button(c, 720, 120 + s * PAGE_H, PAGE_W, PAGE_H, "NEXT", s)
    c.paste(locked_picture(w, h), 0, 120)
    return c


def scaled(picture, w, h):
    """Nearest-neighbour scaling of a canvas to w x h (the thumbnails)."""
    out = Canvas(w, h)
    for y in range(h):
        sy = y * picture.height // h
        for x in range(w):
            sx = x * picture.width // w
            i, o = (sy * picture.width + sx) * 4, (y * w + x) * 4
            out.px[o:o + 4] = picture.px[i:i + 4]
    return out


def looked(thumb, state):
    """The hovered thumbnail lighter with a gold frame, the pressed one darker with an orange frame."""
    w, h = thumb.width, thumb.height
    out = Canvas(w, h)
    out.paste(thumb, 0, 0)
    if state == 1:
        out.rect(0, 0, w, h, (255, 255, 255, 50))
        frame = GOLD
    else:
        out.rect(0, 0, w, h, (0, 0, 0, 70))
        frame = (240, 130, 40)
    for k in range(4):
        out.rect(k, k, w - k, k + 1, frame)
        out.rect(k, h - k - 1, w - k, h - k, frame)
        out.rect(k, k, k + 1, h - k, frame)
        out.rect(w - k - 1, k, w - k, h - k, frame)
    return out


def thumbnail_sheet(key, pictures):
    w, h = SCREENS[key]["size"]
    c = Canvas(3 * w, h * len(pictures))
    for n, picture in enumerate(pictures):
        thumb = scaled(picture, w, h)
        c.paste(thumb, 0, n * h)
        c.paste(looked(thumb, 1), w, n * h)
        c.paste(looked(thumb, 2), 2 * w, n * h)
    return c


def name_sheet(key):
    names = SCREENS[key]["names"]
    c = Canvas(NAME_W, NAME_H * len(names))
    for n, word in enumerate(names):
        y = n * NAME_H
        c.round_rect(0, y + 1, NAME_W, y + NAME_H - 1, 6, (20, 24, 50, 220))
        c.text((NAME_W - text_width(word, 2)) // 2, y + 5, word, 2, INK)
    return c


def panorama():
    """The wide event picture the viewer pans: the hill at night, 1600 x 900."""
    c = Canvas(1600, 900)
    c.vgradient(0, 900, (10, 14, 50), (60, 50, 120))
    seed = 7
    for k in range(220):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        x, y = seed % 1600, (seed >> 11) % 560
        c.circle(x, y, 1.5 + (k % 3) * 0.6, (255, 255, 230))
    c.ellipse(800, 1250, 1200, 520, (20, 26, 40))
    c.circle(1380, 160, 60, (250, 245, 210))
    c.circle(1360, 150, 56, (10, 14, 50))
    c.label(24, 24, "EVENT CG 03 - HILL AT NIGHT", 4)
    c.label(1600 - 24 - text_width("EAST", 4), 900 - 60, "EAST", 4)
    return c


def extras_paged_pictures(event_pictures):
    """event_pictures: (sunset, night, field) drawing functions of the sample's pictures."""
    sunset, night, field = event_pictures
    album = lambda: [sunset(), night(), panorama(), _both(sunset(), night()), field()]
    replay = lambda: [sunset(), panorama(), field()]
    anime = lambda: [night(), field()]
    out = [("ev1", "ev_panorama.png", lambda p: write_png(p, panorama(), False))]
    for key, pictures, page_tabs in (("album", album, True), ("replay", replay, False), ("anime", anime, False)):
        parts = "album_parts.bmp" if key == "album" else key + "_parts.BMP"
        page = key + ".BMP"
        out += [
            ("system", page, lambda p, k=key, t=page_tabs: write_bmp(p, page_picture(k, t), bits=32)),
            ("system", parts, lambda p, k=key: write_bmp(p, parts_sheet(k), bits=32)),
            ("system", key + "_thumbnail.bmp", lambda p, k=key, f=pictures: write_bmp(p, thumbnail_sheet(k, f()))),
            ("system", key + "_name.bmp", lambda p, k=key: write_bmp(p, name_sheet(k), bits=32)),
        ]
    return out


def _both(a, b):
    """The left half of one picture beside the right half of the other (the "all pictures" entry)."""
    c = Canvas(a.width, a.height)
    c.paste(a.crop(0, 0, a.width // 2, a.height), 0, 0)
    c.paste(b.crop(b.width // 2, 0, b.width - b.width // 2, b.height), a.width // 2, 0)
    return c
