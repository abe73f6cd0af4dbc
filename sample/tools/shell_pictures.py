"""The pictures of the shell around the story: the system-button sheet, the yes/no dialogs and the
title screen. make_pictures.py adds them to its PICTURES table (folder, file name, writer)."""

from raster import Canvas, text_width, write_bmp, write_png

W, H = 1024, 768

# -- system buttons ----------------------------------------------------------------

# The sheet of system1.lib: one column of 64 x 32 per button (idle, hovered, on, unavailable), the
# hover underline of 64 x 6 at y 128 and the bar behind them at y 160.
SYSTEM_BUTTONS = ("SKIP", "AUTO", "LOG", "SAVE", "LOAD", "QSAVE", "CONFIG")
BUTTON_W, BUTTON_H = 64, 32
BAR_W, BAR_H = 480, 40


def system_button_sheet():
    c = Canvas(BAR_W, 200)
    looks = (((40, 60, 110), (235, 240, 255)),   # idle
             ((70, 110, 190), (255, 255, 255)),  # under the mouse
             ((230, 140, 40), (255, 255, 255)),  # on (skip or auto running) / pressed
             ((90, 90, 96), (150, 150, 156)))    # not available
    for k, word in enumerate(SYSTEM_BUTTONS):
        x = k * BUTTON_W
        for row, (face, ink) in enumerate(looks):
            y = row * BUTTON_H
            c.round_rect(x + 1, y + 1, x + BUTTON_W - 1, y + BUTTON_H - 1, 6, (20, 24, 40))
            c.round_rect(x + 3, y + 3, x + BUTTON_W - 3, y + BUTTON_H - 3, 5, face)
            c.text(x + (BUTTON_W - text_width(word, 1)) // 2, y + 12, word, 1, ink)
        c.round_rect(x + 6, 128, x + BUTTON_W - 6, 134, 3, (255, 220, 80))
    c.round_rect(0, 160, BAR_W, 160 + BAR_H, 10, (10, 14, 30, 170))
    return c


# -- yes/no dialogs ----------------------------------------------------------------

# The question of each dialog picture; YES and NO come from the parts sheet at (360, 304) and (536, 304).
DIALOGS = (
    ("dlg_end.BMP", "QUIT THE GAME?"),
    ("dlg_title.BMP", "BACK TO THE TITLE?"),
    ("dlg_load.BMP", "LOAD THIS SAVE?"),
    ("dlg_update.BMP", "SAVE OVER THIS SLOT?"),
    ("dlg_delete.BMP", "DELETE THIS SAVE?"),
    # Spelled so by the games that ship it.
    ("dlg_defulte.BMP", "BACK TO THE DEFAULTS?"),
)


def dialog_picture(question):
    """See-through around a panel, so the darkened game shows."""
    c = Canvas(W, H)
    c.round_rect(288, 200, 736, 376, 18, (30, 34, 60, 235))
    c.round_rect(294, 206, 730, 370, 14, (250, 246, 232))
    c.text((W - text_width(question, 3)) // 2, 240, question, 3, (40, 40, 70))
    return c


def dialog_parts():
    """YES at x 0 and NO at x 128, 128 x 40 each: normal, hovered and pressed one below the other."""
    c = Canvas(256, 120, (250, 246, 232))
    looks = (((90, 110, 170), (255, 255, 255)), ((230, 140, 40), (255, 255, 255)), ((150, 80, 20), (255, 230, 200)))
    for column, word in enumerate(("YES", "NO")):
        for row, (face, ink) in enumerate(looks):
            x, y = column * 128, row * 40
            c.round_rect(x + 4, y + 4, x + 124, y + 36, 8, face)
            c.text(x + (128 - text_width(word, 2)) // 2, y + 13, word, 2, ink)
    return c


# -- the title screen -------------------------------------------------------------

# system4.lib places the items of both pages at these places; title_parts.bmp holds item n (1..12) in
# row n - 1, its idle, hovered and pressed pictures side by side.
MENU_X, MENU_Y, ITEM_W, ITEM_H, ITEM_GAP = 392, 380, 240, 40, 10
MENU_PAGES = (("START", "REVIEW", "LOAD", "EXTRAS", "CONFIG", "QUIT"),
              ("CG GALLERY", "SCENE REPLAY", "ANIMATION", "SOUND ROOM", "DRAMA", "BACK"))


def title_picture():
    c = Canvas(W, H)
    c.vgradient(0, H, (30, 40, 110), (240, 150, 120))
    c.circle(780, 250, 70, (255, 230, 170, 90))
    c.circle(780, 250, 52, (255, 236, 190))
    c.ellipse(200, 880, 600, 330, (70, 60, 110))
    c.ellipse(640, 1130, 1000, 560, (45, 40, 80))
    # The three friends on the hill, small against the sky.
    for x, colour in ((140, (220, 50, 60)), (200, (70, 170, 95)), (260, (60, 105, 215))):
        c.circle(x, 556, 14, (250, 222, 200))
        c.round_rect(x - 16, 570, x + 16, 630, 10, colour)
    title = "THREE ON THE HILL"
    c.text((W - text_width(title, 6)) // 2 + 4, 124, title, 6, (20, 20, 50, 160))
    c.text((W - text_width(title, 6)) // 2, 120, title, 6, (255, 250, 235))
    sub = "AN NVX SAMPLE GAME"
    c.text((W - text_width(sub, 3)) // 2, 190, sub, 3, (255, 230, 200))
    c.round_rect(MENU_X - 20, MENU_Y - 20, MENU_X + ITEM_W + 20, MENU_Y + 6 * (ITEM_H + ITEM_GAP) + 10, 16,
                 (10, 12, 40, 120))
    return c


def title_parts():
    c = Canvas(3 * ITEM_W, 12 * ITEM_H)
    looks = (((40, 60, 120), (235, 240, 255)), ((240, 170, 70), (30, 20, 10)), ((180, 90, 30), (255, 240, 220)))
    for n, word in enumerate(MENU_PAGES[0] + MENU_PAGES[1]):
        for state, (face, ink) in enumerate(looks):
            x, y = state * ITEM_W, n * ITEM_H
            c.round_rect(x + 2, y + 2, x + ITEM_W - 2, y + ITEM_H - 2, 10, face)
            c.text(x + (ITEM_W - text_width(word, 2)) // 2, y + 13, word, 2, ink)
    return c


def title_backdrop():
    """"title_bg.BMP": the evening hill of the title without its menu, under the screens opened from the
    title."""
    c = Canvas(W, H)
    c.vgradient(0, H, (30, 40, 110), (240, 150, 120))
    c.circle(780, 250, 52, (255, 236, 190))
    c.ellipse(200, 880, 600, 330, (70, 60, 110))
    c.ellipse(640, 1130, 1000, 560, (45, 40, 80))
    return c


def shell_pictures():
    """(folder, file name, writer) of every picture of the shell."""
    out = [("system", "sysbtn.png", lambda p: write_png(p, system_button_sheet(), True)),
           ("system", "dlg_parts.BMP", lambda p: write_bmp(p, dialog_parts())),
           ("system", "title_trial.BMP", lambda p: write_bmp(p, title_picture())),
           ("system", "title_parts.bmp", lambda p: write_bmp(p, title_parts(), bits=32)),
           ("system", "title_bg.BMP", lambda p: write_bmp(p, title_backdrop()))]
    for name, question in DIALOGS:
        out.append(("system", name, lambda p, q=question: write_bmp(p, dialog_picture(q), bits=32)))
    return out
