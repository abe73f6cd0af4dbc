"""The save and load screen's pictures: the two pages ("save.BMP", "load.BMP"), their parts sheets and the
title backdrop the shell screens opened from the title stand on. system5-1.csv places the items on the
sheet as laid out here. make_pictures.py adds them to its PICTURES table (folder, file name, writer)."""

from raster import Canvas, text_width, write_bmp

W, H = 1024, 768

# The sheet (1024 x 768): the slot frame at (0, 0), the slot item's three states below it; at x = 464 the
# buttons (items 1..6) in rows of 40, three states 124 apart; the delete button at y = 240; the page tabs
# at y = 280 (ten columns of 56, three rows of 36); the digits column at x = 168 from y = 432 (slash 672,
# colon 696), the empty slot at (240, 432) and the number label at (168, 744).
FRAME_W, FRAME_H = 456, 104
BUTTON_X, BUTTON_W, BUTTON_H, BUTTON_STEP = 464, 120, 40, 124
BUTTON_WORDS = ("QUIT", "CLOSE", "SAVE", "LOAD", "PREV", "NEXT")
DELETE_Y, DELETE_W, DELETE_H = 240, 56, 26
TAB_Y, TAB_W, TAB_H = 280, 56, 36

FACES = {
    "save": dict(word="SAVE", deep=(30, 50, 110), mid=(70, 110, 190), light=(150, 190, 255), warm=(240, 170, 70)),
    "load": dict(word="LOAD", deep=(20, 80, 70), mid=(50, 150, 120), light=(140, 230, 200), warm=(240, 200, 80)),
}


def glyph_digits(c, x, y, string, colour, shadow):
    """Text of the 24 x 24 character column: drawn at scale 2 inside the cell's left part."""
    c.text(x + 2, y + 5, string, 2, shadow)
    c.text(x + 1, y + 4, string, 2, colour)


def page_picture(face):
    f = FACES[face]
    c = Canvas(W, H)
    c.round_rect(16, 16, W - 16, H - 16, 20, f["deep"] + (150,))
    c.round_rect(20, 20, W - 20, 84, 16, f["deep"] + (230,))
    c.text(44, 34, f["word"], 4, (255, 255, 255))
    c.round_rect(20, 680, W - 20, H - 20, 16, f["deep"] + (200,))
    return c


def parts_sheet(face):
    f = FACES[face]
    c = Canvas(W, H)
    # The slot frame: a rim around a see-through middle, so the slot item's state shows.
    rim = (255, 255, 255, 230)
    c.rect(6, 0, FRAME_W - 6, 3, rim)
    c.rect(6, FRAME_H - 3, FRAME_W - 6, FRAME_H, rim)
    c.rect(0, 6, 3, FRAME_H - 6, rim)
    c.rect(FRAME_W - 3, 6, FRAME_W, FRAME_H - 6, rim)
    # The slot item: idle, under the mouse or chosen, pressed.
    for state, fill in enumerate((f["deep"] + (200,), f["mid"] + (220,), f["warm"] + (230,))):
        y = FRAME_H * (state + 1)
        c.round_rect(0, y, FRAME_W, y + FRAME_H, 12, fill)
    looks = ((f["mid"], (240, 245, 255)), (f["warm"], (30, 20, 10)), ((150, 80, 20), (255, 240, 220)))
    for row, word in enumerate(BUTTON_WORDS):
        for state, (fill, ink) in enumerate(looks):
            x, y = BUTTON_X + BUTTON_STEP * state, row * BUTTON_H
            c.round_rect(x + 2, y + 2, x + BUTTON_W - 2, y + BUTTON_H - 2, 10, (255, 255, 255, 230))
            c.round_rect(x + 4, y + 4, x + BUTTON_W - 4, y + BUTTON_H - 4, 8, fill + (255,))
            c.text(x + (BUTTON_W - text_width(word, 2)) // 2, y + 13, word, 2, ink)
    for state, fill in enumerate(((150, 50, 60), (230, 90, 90), (120, 20, 30))):
        x = BUTTON_X + 64 * state
        c.round_rect(x, DELETE_Y, x + DELETE_W, DELETE_Y + DELETE_H, 8, (255, 255, 255, 230))
        c.round_rect(x + 2, DELETE_Y + 2, x + DELETE_W - 2, DELETE_Y + DELETE_H - 2, 7, fill + (255,))
        c.text(x + (DELETE_W - text_width("DEL", 2)) // 2, DELETE_Y + 6, "DEL", 2, (255, 255, 255))
    for page in range(10):
        word = str(page + 1)
        for state, (fill, ink) in enumerate(looks):
            x, y = BUTTON_X + TAB_W * page, TAB_Y + TAB_H * state
            c.round_rect(x + 2, y + 2, x + TAB_W - 2, y + TAB_H - 2, 8, (255, 255, 255, 230))
            c.round_rect(x + 4, y + 4, x + TAB_W - 4, y + TAB_H - 4, 6, fill + (255,))
            c.text(x + (TAB_W - text_width(word, 2)) // 2, y + 11, word, 2, ink)
    # The characters of dates and slot numbers.
    for d in range(10):
        glyph_digits(c, 168, 432 + 24 * d, str(d), (255, 255, 255), (0, 0, 0, 200))
    glyph_digits(c, 168, 672, "/", (255, 255, 255), (0, 0, 0, 200))
    glyph_digits(c, 168 + 2, 696, ":", (255, 255, 255), (0, 0, 0, 200))
    # The empty slot: a dim card saying NO DATA.
    c.round_rect(240, 432, 368, 528, 8, (20, 20, 30, 200))
    c.round_rect(244, 436, 364, 524, 6, f["deep"] + (220,))
    c.text(240 + (128 - text_width("NO DATA", 2)) // 2, 474, "NO DATA", 2, f["light"])
    # The number label.
    c.round_rect(168, 744, 218, 768, 6, f["light"] + (230,))
    c.text(172, 750, "NO.", 2, (20, 20, 40))
    return c


def saveload_pictures():
    """(folder, file name, writer) of every picture of the save and load screen."""
    out = []
    for face in FACES:
        out.append(("system", "%s.BMP" % face, lambda p, f=face: write_bmp(p, page_picture(f), bits=32)))
        out.append(("system", "%s_parts.BMP" % face, lambda p, f=face: write_bmp(p, parts_sheet(f), bits=32)))
    return out
