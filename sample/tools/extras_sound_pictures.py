"""The pictures of the sound room and the drama mode (the extras page of the title leads to them).
make_pictures.py adds them to its PICTURES table (folder, file name, writer).

Both screens share one layout, which src/sys/system6-3.csv and system6-4.csv give the items of: the
tabs SOUND ROOM at (40, 40) and DRAMA at (260, 40), 200 x 50; CLOSE at (844, 704), 140 x 40; the
entries right of the 408 x 552 picture at (40, 128): the sound room's 27 in three columns of 160 x 52
every 170 pixels, the drama mode's nine as one column of 500 x 52, every 61 pixels down from y 128.
The parts sheets hold the tabs in rows 0 and 50, CLOSE in row 100 and the entry's frame in row 140,
each as idle, lit and pressed/playing side by side. The labels of the entries are on the page pictures,
under the frames, which are see-through in their middle."""

from raster import Canvas, text_width, write_bmp

W, H = 1024, 768
TAB_W, TAB_H = 200, 50
CLOSE_W, CLOSE_H = 140, 40
ENTRY_H, ENTRY_STEP = 52, 61
SOUND_ENTRY_W, SOUND_COLUMN_STEP = 160, 170
DRAMA_ENTRY_W = 500
LIST_X, LIST_Y = 480, 128
THUMB_X, THUMB_Y, THUMB_W, THUMB_H = 40, 128, 408, 552

# The sample's lists (src/dat/サウンドリスト.csv and ドラマリスト.csv): (file, title, kind).
SOUND_TRACKS = (("bgm_hill.ogg", "ON THE HILL", "MUSIC"),
                ("title.ogg", "TITLE THEME", "MUSIC"),
                ("bgm_evening.ogg", "EVENING SONG", "MUSIC"))
DRAMA_ENTRIES = (("drama.mpg", "THE MOVIE", "MOVIE"),
                 ("bgm_evening.ogg", "EVENING SONG", "MUSIC"),
                 ("drama.txt", "A SHORT SCENE", "SCENE"))

INK = (245, 244, 236)
DIM_INK = (150, 156, 180)
PANEL = (12, 16, 40, 170)
ORANGE = (240, 150, 50)


def raw_rect(c, x0, y0, x1, y1, colour):
    """Sets the pixels to the colour as it is, alpha included (fast, for see-through panels)."""
    r, g, b = colour[:3]
    a = colour[3] if len(colour) > 3 else 255
    x0, x1 = max(x0, 0), min(x1, c.width)
    for y in range(max(y0, 0), min(y1, c.height)):
        i = (y * c.width + x0) * 4
        c.px[i:i + (x1 - x0) * 4] = bytes((r, g, b, a)) * (x1 - x0)


def frame(c, x0, y0, x1, y1, width, colour):
    """A rectangle's outline."""
    raw_rect(c, x0, y0, x1, y0 + width, colour)
    raw_rect(c, x0, y1 - width, x1, y1, colour)
    raw_rect(c, x0, y0, x0 + width, y1, colour)
    raw_rect(c, x1 - width, y0, x1, y1, colour)


def centred(c, x0, x1, y, string, scale, colour):
    c.text(x0 + (x1 - x0 - text_width(string, scale)) // 2, y, string, scale, colour)


# -- page pictures -----------------------------------------------------------------


def page(title, hint, slots, width, columns, entries):
    """The see-through page: the heading band, the panels behind the picture and the list, and one label
    per slot (a dim dash where the list has no entry)."""
    c = Canvas(W, H)
    raw_rect(c, 0, 0, W, 112, (8, 10, 30, 190))
    raw_rect(c, 0, 110, W, 112, ORANGE + (255,))
    c.text(W - 40 - text_width(title, 4), 44, title, 4, INK)
    raw_rect(c, THUMB_X - 8, THUMB_Y - 8, THUMB_X + THUMB_W + 8, THUMB_Y + THUMB_H + 8, PANEL)
    frame(c, THUMB_X - 8, THUMB_Y - 8, THUMB_X + THUMB_W + 8, THUMB_Y + THUMB_H + 8, 2, (90, 100, 150))
    rows = (slots + columns - 1) // columns
    list_w = (columns - 1) * SOUND_COLUMN_STEP + width if columns > 1 else width
    raw_rect(c, LIST_X - 12, LIST_Y - 12, LIST_X + list_w + 12, LIST_Y + (rows - 1) * ENTRY_STEP + ENTRY_H + 12,
             PANEL)
    for k in range(slots):
        x = LIST_X + SOUND_COLUMN_STEP * (k % columns)
        y = LIST_Y + ENTRY_STEP * (k // columns)
        raw_rect(c, x, y, x + width, y + ENTRY_H, (30, 36, 70, 210))
        if k < len(entries):
            _, name, kind = entries[k]
            c.text(x + 10, y + 8, "%02d %s" % (k + 1, kind), 1, DIM_INK)
            c.text(x + 10, y + 24, name, 2, INK)
        else:
            c.text(x + 10, y + 20, "%02d  -" % (k + 1), 2, (80, 86, 120))
    raw_rect(c, 32, 696, 800, 752, (8, 10, 30, 170))
    c.text(44, 718, hint, 2, INK)
    return c


def sound_page():
    return page("SOUND ROOM", "CLICK A TRACK TO PLAY IT, CLICK AGAIN TO STOP", 27, SOUND_ENTRY_W, 3, SOUND_TRACKS)


def drama_page():
    return page("DRAMA", "MUSIC, A MOVIE AND A SCENE TO REPLAY", 9, DRAMA_ENTRY_W, 1, DRAMA_ENTRIES)


# -- parts sheets ------------------------------------------------------------------

# Idle, lit (under the mouse, or the screen's own tab) and pressed / playing.
BUTTON_LOOKS = (((40, 56, 110), INK), ((235, 235, 245), (30, 30, 60)), (ORANGE, (30, 20, 10)))


def button(c, x, y, w, h, word, scale, look):
    face, ink = look
    c.round_rect(x + 2, y + 2, x + w - 2, y + h - 2, 10, (10, 12, 30))
    c.round_rect(x + 4, y + 4, x + w - 4, y + h - 4, 8, face)
    centred(c, x, x + w, y + (h - 7 * scale) // 2, word, scale, ink)


def entry_frame(c, x, y, w, state):
    """See-through in the middle, so that the page's label shows: a thin frame when idle, a bright frame
    and a light veil under the mouse, an orange frame, veil and a play mark while chosen or playing."""
    if state == 0:
        frame(c, x, y, x + w, y + ENTRY_H, 1, (110, 120, 170))
        return
    colour = (255, 255, 255) if state == 1 else ORANGE
    raw_rect(c, x, y, x + w, y + ENTRY_H, colour + (60,))
    frame(c, x, y, x + w, y + ENTRY_H, 3, colour + (255,))
    if state == 2:
        # In the corner above the name, clear of the label.
        cx, cy = x + w - 16, y + 13
        c.polygon([(cx - 5, cy - 6), (cx + 6, cy), (cx - 5, cy + 6)], ORANGE)


def parts(entry_w):
    c = Canvas(3 * max(TAB_W, entry_w), 140 + ENTRY_H)
    for state, look in enumerate(BUTTON_LOOKS):
        button(c, state * TAB_W, 0, TAB_W, TAB_H, "SOUND ROOM", 2, look)
        button(c, state * TAB_W, 50, TAB_W, TAB_H, "DRAMA", 2, look)
        button(c, state * CLOSE_W, 100, CLOSE_W, CLOSE_H, "CLOSE", 2, look)
        entry_frame(c, state * entry_w, 140, entry_w, state)
    return c


# -- thumbnail sheets --------------------------------------------------------------

SKIES = (((30, 60, 130), (120, 190, 120)), ((40, 40, 110), (240, 150, 120)), ((60, 30, 90), (250, 140, 70)))


def disc(c, cx, cy, label):
    c.circle(cx, cy, 140, (16, 16, 22))
    for r in (120, 100, 80):
        c.circle(cx, cy, r + 1, (40, 40, 50))
        c.circle(cx, cy, r, (20, 20, 28))
    c.circle(cx, cy, 56, label)
    c.circle(cx, cy, 7, (16, 16, 22))


def film(c, cx, cy):
    c.rect(cx - 160, cy - 110, cx + 160, cy + 110, (18, 18, 24))
    for k in range(8):
        x = cx - 150 + k * 40
        c.rect(x, cy - 102, x + 20, cy - 88, (220, 220, 210))
        c.rect(x, cy + 88, x + 20, cy + 102, (220, 220, 210))
    c.rect(cx - 140, cy - 76, cx + 140, cy + 76, (70, 110, 190))
    c.circle(cx + 70, cy - 30, 24, (255, 230, 170))
    c.polygon([(cx - 28, cy - 36), (cx + 36, cy), (cx - 28, cy + 36)], (255, 255, 255))


def bubble(c, cx, cy):
    c.round_rect(cx - 150, cy - 100, cx + 150, cy + 70, 30, (250, 246, 232))
    c.polygon([(cx - 60, cy + 66), (cx - 20, cy + 66), (cx - 80, cy + 120)], (250, 246, 232))
    for k in range(3):
        c.circle(cx - 60 + 60 * k, cy - 15, 16, (90, 80, 110))


def panel(c, y, number, name, kind, sky):
    c.vgradient(y, y + THUMB_H, sky[0], sky[1])
    raw_rect(c, 0, y, THUMB_W, y + 6, (250, 246, 232))
    raw_rect(c, 0, y + THUMB_H - 6, THUMB_W, y + THUMB_H, (250, 246, 232))
    raw_rect(c, 0, y, 6, y + THUMB_H, (250, 246, 232))
    raw_rect(c, THUMB_W - 6, y, THUMB_W, y + THUMB_H, (250, 246, 232))
    c.text(28, y + 28, "%s %02d" % (kind, number), 3, INK)
    cx, cy = THUMB_W // 2, y + 250
    if kind == "MUSIC":
        disc(c, cx, cy, sky[1])
    elif kind == "MOVIE":
        film(c, cx, cy)
    else:
        bubble(c, cx, cy)
    raw_rect(c, 20, y + 420, THUMB_W - 20, y + 520, (10, 12, 30))
    centred(c, 0, THUMB_W, y + 440, name, 3, INK)
    sub = {"MUSIC": "PLAYS ON CHANNEL 1", "MOVIE": "FULL SCREEN, 2 SECONDS", "SCENE": "REPLAYED AS A STORY"}[kind]
    centred(c, 0, THUMB_W, y + 486, sub, 2, DIM_INK)


def thumbnails(entries):
    """One 408 x 552 panel per entry of the list, one below the other."""
    c = Canvas(THUMB_W, THUMB_H * len(entries))
    for k, (_, name, kind) in enumerate(entries):
        panel(c, THUMB_H * k, k + 1, name, kind, SKIES[k % len(SKIES)])
    return c


def extras_sound_pictures():
    """(folder, file name, writer) of the sound room's and the drama mode's pictures."""
    return [("system", "sound.BMP", lambda p: write_bmp(p, sound_page(), bits=32)),
            ("system", "sound_parts.BMP", lambda p: write_bmp(p, parts(SOUND_ENTRY_W), bits=32)),
            ("system", "sound_thumbnail.BMP", lambda p: write_bmp(p, thumbnails(SOUND_TRACKS))),
            ("system", "drama.BMP", lambda p: write_bmp(p, drama_page(), bits=32)),
            ("system", "drama_parts.BMP", lambda p: write_bmp(p, parts(DRAMA_ENTRY_W), bits=32)),
            ("system", "drama_thumbnail.BMP", lambda p: write_bmp(p, thumbnails(DRAMA_ENTRIES)))]
