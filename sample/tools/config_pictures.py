#!/usr/bin/env python3
"""The configuration screen's pictures: its two pages ("config_a.BMP", "config_b.BMP"), the parts sheet
("config_parts.BMP": every item's idle, hovered and pressed pictures, the slider cells and the
preview). The items' places are the ones of
sample/src/sys/system3-1.csv; `python3 config_pictures.py --csv` prints that file."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from raster import Canvas, text_width, write_bmp  # noqa: E402

W, H = 1024, 768
PANEL = (64, 40, 960, 728)
LABEL_X, BUTTON_X = 104, 340
TAB_W, TAB_H = 200, 36
FOOT_W, FOOT_H = 144, 36
OPTION_W, OPTION_H, OPTION_GAP = 136, 26, 8
ROW_Y, ROW_PITCH = 124, 30
CELL_W, CELL_H = 24, 32

# Items 1 to 6 on both pages: the tabs and the buttons along the foot.
TABS = ((1, "TEXT / SCREEN", 104), (2, "SOUND", 312))
FOOT = ((3, "DEFAULTS", 104), (4, "QUIT", 264), (5, "TITLE", 424), (6, "CLOSE", 776))
FOOT_Y = 672
# The first page's rows of option buttons: a label and (item, word) for each button.
ROWS = (("SKIP", ((7, "READ ONLY"), (8, "ALL TEXT"))),
        ("SKIP AT A CHOICE", ((9, "STOPS"), (10, "GOES ON"))),
        ("WINDOW SIZE", ((11, "1024 X 768"), (12, "800 X 600"), (13, "640 X 480"))),
        ("SMOOTHING", ((14, "ON"), (15, "OFF"))),
        ("SCREEN", ((16, "FULL"), (17, "WIDE FULL"), (18, "WINDOW"))),
        ("ANIMATIONS", ((19, "PLAY"), (20, "SKIP"))),
        ("EFFECTS", ((21, "PLAY"), (22, "AT ONCE"))),
        ("CONFIRMATIONS", ((23, "ON"), (24, "OFF"))),
        ("RIGHT CLICK", ((25, "HIDE"), (26, "SKIP"), (27, "SAVE"))))
# The sliders: item, label, y, width (width / 24 cells; the right end is the largest value).
SLIDERS_A = ((28, "TEXT SPEED", 520, 216), (29, "AUTO SPEED", 566, 216), (30, "WINDOW OPACITY", 612, 220))
SLIDERS_B = ((31, "MUSIC", 124, 242), (32, "SOUND EFFECTS", 172, 242)) + tuple(
    (33 + k, "VOICE %d%s" % (k + 1, ("  AKANE", "  MIDORI", "  AOI")[k] if k < 3 else ""), 236 + 46 * k, 242)
    for k in range(8))
SLIDER_ENDS = {28: ("SLOW", "FAST"), 29: ("SLOW", "FAST"), 30: ("CLEAR", "DARK")}
PREVIEW = (329, 414, 400, 88)  # where the screen draws the preview
PREVIEW_TEXT = ("THE WIND CAME OVER THE HILL", "AND THE THREE OF US LAUGHED.")


def layout():
    """{item: (x, y, w, h)} on the screen and {item: (sx, sy)} of its idle picture on the sheet (hovered
    and pressed follow at sx + w and sx + 2w)."""
    place, source = {}, {}
    for item, _, x in TABS:
        place[item] = (x, 56, TAB_W, TAB_H)
    for item, _, x in FOOT:
        place[item] = (x, FOOT_Y, FOOT_W, FOOT_H)
    for row, (_, buttons) in enumerate(ROWS):
        for k, (item, _) in enumerate(buttons):
            place[item] = (BUTTON_X + k * (OPTION_W + OPTION_GAP), ROW_Y + row * ROW_PITCH, OPTION_W, OPTION_H)
    y = 576
    for item in (1, 2):
        source[item] = (0, y)
        y += TAB_H
    for k, item in enumerate((3, 4, 5, 6)):
        source[item] = ((k % 2) * 3 * FOOT_W, y)
        if k % 2:
            y += FOOT_H
    for k, item in enumerate(range(7, 28)):
        source[item] = ((k % 2) * 3 * OPTION_W, y)
        if k % 2:
            y += OPTION_H
    for item, _, sy, w in SLIDERS_A + SLIDERS_B:
        place[item] = (BUTTON_X, sy, w, CELL_H)
        source[item] = (0, 0)
    return place, source


def definition_csv():
    place, source = layout()
    lines = ["コンフィグ / config,1",
             "名前 / item,値 / value,x,y,幅 / width,高さ / height,通常x,通常y,選択x,選択y,押下x,押下y,予備x,予備y"]
    names = {item: word for item, word, _ in TABS + FOOT}
    for _, buttons in ROWS:
        names.update(dict(buttons))
    for item, label, _, _ in SLIDERS_A + SLIDERS_B:
        names[item] = label
    for item in range(1, 41):
        x, y, w, h = place[item]
        sx, sy = source[item]
        states = (sx, sy, sx + w, sy, sx + 2 * w, sy, sx, sy) if item < 28 else (0,) * 8
        name = " ".join(names[item].lower().split())
        lines.append(",".join([name, "0", str(x), str(y), str(w), str(h)] + [str(v) for v in states]))
    return "\n".join(lines) + "\n"


# The three looks of a button: idle, under the mouse or chosen, pressed.
LOOKS = (((235, 238, 250, 255), (40, 55, 100, 235), (225, 230, 250)),
         ((255, 240, 200, 255), (235, 150, 50, 245), (255, 255, 255)),
         ((200, 120, 40, 255), (150, 80, 25, 250), (255, 230, 200)))


def button(c, x, y, w, h, word, look, scale=2):
    rim, face, ink = LOOKS[look]
    c.round_rect(x + 1, y + 1, x + w - 1, y + h - 1, 8, rim)
    c.round_rect(x + 3, y + 3, x + w - 3, y + h - 3, 6, face)
    c.text(x + (w - text_width(word, scale)) // 2, y + (h - 7 * scale) // 2, word, scale, ink)


def page_frame(c, page):
    c.round_rect(*PANEL, 22, (12, 16, 40, 215))
    c.round_rect(PANEL[0] + 4, PANEL[1] + 4, PANEL[2] - 4, PANEL[3] - 4, 19, (30, 38, 80, 200))
    c.text(PANEL[2] - 24 - text_width("CONFIG", 3), 62, "CONFIG", 3, (255, 236, 190))
    c.rect(PANEL[0] + 24, 102, PANEL[2] - 24, 104, (255, 236, 190, 140))
    c.rect(PANEL[0] + 24, 656, PANEL[2] - 24, 658, (255, 236, 190, 140))


def slider_label(c, item, label, y, w):
    c.text(LABEL_X, y + 9, label, 2, (235, 240, 255))
    low, high = SLIDER_ENDS.get(item, ("", ""))
    if item >= 31:
        low, high = "0", "MAX"
    c.text(BUTTON_X + w + 20, y + 9, high, 2, (170, 180, 220))
    if low:
        c.text(BUTTON_X - 12 - text_width(low, 1), y + 13, low, 1, (170, 180, 220))


def page_a():
    c = Canvas(W, H)
    page_frame(c, 0)
    for row, (label, _) in enumerate(ROWS):
        y = ROW_Y + row * ROW_PITCH
        if row % 2 == 0:
            c.round_rect(LABEL_X - 12, y - 2, PANEL[2] - 28, y + OPTION_H + 2, 6, (255, 255, 255, 18))
        c.text(LABEL_X, y + 6, label, 2, (235, 240, 255))
    c.text(LABEL_X, PREVIEW[1] + 36, "PREVIEW", 2, (235, 240, 255))
    c.round_rect(PREVIEW[0] - 4, PREVIEW[1] - 4, PREVIEW[0] + PREVIEW[2] + 4, PREVIEW[1] + PREVIEW[3] + 4, 10,
                 (255, 236, 190, 90))
    for item, label, y, w in SLIDERS_A:
        slider_label(c, item, label, y, w)
    return c


def page_b():
    c = Canvas(W, H)
    page_frame(c, 1)
    for item, label, y, w in SLIDERS_B:
        slider_label(c, item, label, y, w)
    c.text(LABEL_X, 222, "VOICES", 1, (170, 180, 220))
    return c


def parts():
    c = Canvas(1024, 1024)
    place, source = layout()
    words = {item: word for item, word, _ in TABS + FOOT}
    for _, buttons in ROWS:
        words.update(dict(buttons))
    for item in range(1, 28):
        _, _, w, h = place[item]
        sx, sy = source[item]
        for look in range(3):
            button(c, sx + look * w, sy, w, h, words[item], look)
    # Slider cells: empty, filled, filled while dragged; the cap (x 576) starts the opacity and volume rows.
    fills = ((60, 66, 100, 255), (110, 170, 255, 255), (250, 170, 70, 255))
    for row, fill in enumerate(fills):
        y = 96 + 32 * row
        c.round_rect(600 + 1, y + 6, 624 - 1, y + 26, 4, (10, 12, 30, 255))
        c.round_rect(600 + 3, y + 8, 624 - 3, y + 24, 3, fill)
        c.round_rect(576 + 1, y + 2, 600 - 1, y + 30, 6, (10, 12, 30, 255))
        c.round_rect(576 + 3, y + 4, 600 - 3, y + 28, 5, fills[row if row else 1])
        c.circle(588, y + 16, 5, (255, 255, 255, 230))
    # The preview: a message window at the chosen opacity, and its text revealed at the text speed.
    px, py, pw, ph = 0, 464, PREVIEW[2], PREVIEW[3]
    c.round_rect(px, py, px + pw, py + ph, 12, (20, 24, 60, 255))
    c.round_rect(px + 3, py + 3, px + pw - 3, py + ph - 3, 10, (40, 50, 110, 255))
    for k, line in enumerate(PREVIEW_TEXT):
        c.text(400 + 16, py + 22 + 28 * k, line, 2, (255, 255, 255))
    return c


def config_pictures():
    """(folder, file name, writer) of every picture of the configuration screen."""
    return [("system", "config_a.BMP", lambda p: write_bmp(p, page_a(), bits=32)),
            ("system", "config_b.BMP", lambda p: write_bmp(p, page_b(), bits=32)),
            ("system", "config_parts.BMP", lambda p: write_bmp(p, parts(), bits=32))]


if __name__ == "__main__":
    if sys.argv[1:] == ["--csv"]:
        sys.stdout.write(definition_csv())
