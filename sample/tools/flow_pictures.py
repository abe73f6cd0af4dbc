#!/usr/bin/env python3
"""The flow chart's pictures and its item table: five page backgrounds with their line sheets, the node
icons ("Flow_icon.bmp") and the tabs with the close button ("Flow_button.bmp"). make_pictures.py adds
flow_pictures() to its PICTURES; `flow_pictures.py --csv FILE` writes sample/src/sys/system7-1.csv, the
places of the 227 items, from the same layout.

An item's value picks its sheet: 3 the button sheet (tabs 1..5, close 6), 2 the page's line sheet (the
connectors, shown with the node they lead to), 0 the icon sheet (the nodes: state 0 reached, state 2 the
node where the story stands)."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from raster import Canvas, text_width, write_bmp  # noqa: E402

W, H = 1024, 768
NODE_W, NODE_H = 176, 44
TAB_W, TAB_H, TAB_Y = 144, 40, 16
CLOSE_X, CLOSE_W = 880, 120
LINE_W = 4

BACKGROUNDS = ("Flow_BGa.bmp", "Flow_BGb.bmp", "Flow_BGc.bmp", "Flow_BGd.bmp", "Flow_BGe.bmp")
LINE_SHEETS = ("Flow_prologue_line.bmp", "Flow_camp_line.bmp", "Flow_Escape_line.bmp",
               "Flow_Survival01_line.bmp", "Flow_Survival02_line.bmp")
TABS = ("THE HILL", "SEASONS", "CHOICES", "PART 4", "PART 5")
PAGE_TITLES = ("DAY ONE: THE HILL", "DAY TWO: SEASONS AND SOUNDS", "EXTRA: THREE KINDS OF CHOICE",
               "PART FOUR", "PART FIVE")
PAGE_COLOURS = (((24, 40, 90), (70, 110, 170)), ((30, 70, 60), (90, 150, 120)), ((80, 40, 70), (170, 100, 140)),
                ((50, 50, 60), (100, 100, 120)), ((50, 50, 60), (100, 100, 120)))

# Nodes of each page: item -> (label, centre x, top y). The first of each page is always shown.
NODES = (
    {7: ("DAY ONE", 512, 100), 8: ("MORNING", 512, 196), 9: ("SUNSET", 300, 316), 18: ("WENT HOME", 724, 316),
     10: ("NIGHT", 512, 476)},
    {51: ("DAY TWO", 512, 100), 52: ("SEASONS", 512, 230), 53: ("SOUNDS", 512, 360), 54: ("THE END", 512, 490)},
    {75: ("CHOICES", 512, 100), 76: ("THE HILL", 340, 200), 77: ("THE RIVER", 684, 200), 78: ("RUN HOME", 260, 340),
     79: ("SHELTER", 512, 340), 80: ("WAIT", 764, 340), 81: ("THE DOOR", 260, 500), 82: ("THE WINDOW", 512, 500),
     83: ("THE CHEST", 764, 500)},
    {95: ("PART FOUR", 512, 100)},
    {177: ("PART FIVE", 512, 100)},
)

# Connectors of each page: item -> polyline; each is shown with the node it leads to. Junctions let two
# routes meet before the next node.
def _bottom(page, item):
    _, x, y = NODES[page][item]
    return (x, y + NODE_H)


def _top(page, item):
    _, x, y = NODES[page][item]
    return (x, y)


def _elbow(a, b, mid_y):
    return [a, (a[0], mid_y), (b[0], mid_y), b]


LINES = (
    {29: [[_bottom(0, 7), _top(0, 8)]],
     30: [_elbow(_bottom(0, 8), _top(0, 9), 276), [_bottom(0, 9), (300, 430), (512, 430)]],
     40: [_elbow(_bottom(0, 8), _top(0, 18), 276), [_bottom(0, 18), (724, 430), (512, 430)]],
     31: [[(512, 430), _top(0, 10)]]},
    {63: [[_bottom(1, 51), _top(1, 52)]], 64: [[_bottom(1, 52), _top(1, 53)]], 65: [[_bottom(1, 53), _top(1, 54)]]},
    {85: [_elbow(_bottom(2, 75), _top(2, 76), 170), [_bottom(2, 76), (340, 290), (512, 290)]],
     87: [_elbow(_bottom(2, 75), _top(2, 77), 170), [_bottom(2, 77), (684, 290), (512, 290)]],
     91: [_elbow((512, 290), _top(2, 78), 310), [_bottom(2, 78), (260, 450), (512, 450)]],
     92: [[(512, 290), _top(2, 79)], [_bottom(2, 79), (512, 450)]],
     93: [_elbow((512, 290), _top(2, 80), 310), [_bottom(2, 80), (764, 450), (512, 450)]],
     88: [_elbow((512, 450), _top(2, 81), 470)],
     89: [[(512, 450), _top(2, 82)]],
     90: [_elbow((512, 450), _top(2, 83), 470)]},
    {},
    {},
)

ICON_ORDER = [item for page in NODES for item in page]


def _label(page, item):
    return NODES[page][item][0]


# -- pictures ------------------------------------------------------------------


def background(page):
    c = Canvas(W, H)
    top, bottom = PAGE_COLOURS[page]
    c.vgradient(0, H, top, bottom)
    # A faint grid, like squared paper.
    for x in range(0, W, 32):
        c.rect(x, 64, x + 1, H - 40, (255, 255, 255, 24))
    for y in range(64, H - 40, 32):
        c.rect(0, y, W, y + 1, (255, 255, 255, 24))
    c.rect(0, 0, W, 64, (10, 12, 30, 200))  # the tab bar
    title = PAGE_TITLES[page]
    c.text((W - text_width(title, 3)) // 2, H - 112, title, 3, (255, 255, 255, 210))
    if not NODES[page] or len(NODES[page]) == 1:
        note = "TO BE CONTINUED"
        c.text((W - text_width(note, 4)) // 2, 320, note, 4, (255, 255, 255, 120))
    c.rect(0, H - 40, W, H, (10, 12, 30, 200))
    hint = "FLOW CHART   RIGHT CLICK OR CLOSE TO RETURN"
    c.text((W - text_width(hint, 2)) // 2, H - 27, hint, 2, (220, 225, 240))
    return c


def _bounds(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    pad = LINE_W + 6
    return min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad


def _line_layout(page):
    """item -> (x, y, w, h, sx, sy): the connectors packed in rows on the sheet."""
    out, cx, cy, row = {}, 0, 0, 0
    for item, paths in LINES[page].items():
        x0, y0, x1, y1 = _bounds([p for path in paths for p in path])
        w, h = x1 - x0, y1 - y0
        if cx + w > W:
            cx, cy, row = 0, cy + row, 0
        out[item] = (x0, y0, w, h, cx, cy)
        cx += w
        row = max(row, h)
    return out, max(cy + row, 8)


def line_sheet(page):
    layout, height = _line_layout(page)
    c = Canvas(W, height)
    tops = [_top(page, n) for n in NODES[page]]
    for item, paths in LINES[page].items():
        x0, y0, w, h, sx, sy = layout[item]
        for points in paths:
            local = [(px - x0 + sx, py - y0 + sy) for px, py in points]
            for a, b in zip(local, local[1:]):
                c.line(a[0], a[1], b[0], b[1], LINE_W + 2, (20, 24, 50, 200))
            for a, b in zip(local, local[1:]):
                c.line(a[0], a[1], b[0], b[1], LINE_W - 1, (255, 236, 170))
            for p in local:  # round the corners
                c.circle(p[0], p[1], (LINE_W + 1) / 2, (255, 236, 170))
            # An arrow head where the connector meets its node.
            if points[-1] in tops:
                ex, ey = local[-1]
                c.polygon([(ex - 7, ey - 9), (ex + 7, ey - 9), (ex, ey)], (255, 236, 170))
    return c


def icon_sheet():
    """Row r: node ICON_ORDER[r] reached (state 0), lit (state 1) and current (state 2)."""
    c = Canvas(3 * NODE_W, len(ICON_ORDER) * NODE_H)
    looks = (((20, 24, 50, 230), (250, 248, 240), (40, 40, 70)),
             ((20, 24, 50, 230), (255, 255, 255), (30, 30, 60)),
             ((255, 220, 90, 255), (240, 130, 40), (255, 255, 255)))
    for row, item in enumerate(ICON_ORDER):
        page = next(p for p in range(5) if item in NODES[p])
        word = _label(page, item)
        for state, (rim, face, ink) in enumerate(looks):
            x, y = state * NODE_W, row * NODE_H
            c.round_rect(x + 1, y + 1, x + NODE_W - 1, y + NODE_H - 1, 12, rim)
            c.round_rect(x + 4, y + 4, x + NODE_W - 4, y + NODE_H - 4, 9, face)
            scale = 2
            c.text(x + (NODE_W - text_width(word, scale)) // 2, y + 15, word, scale, ink)
            if state == 2:
                c.circle(x + 16, y + NODE_H // 2, 5, (255, 255, 255))
    return c


def button_sheet():
    """Row k: tab k + 1 (k < 5) or close (k = 5), idle, lit (hovered or the page shown) and pressed."""
    c = Canvas(3 * TAB_W, 6 * TAB_H)
    looks = (((50, 60, 100), (220, 225, 240)), ((240, 170, 70), (30, 20, 10)), ((170, 90, 30), (255, 240, 220)))
    for row, word in enumerate(TABS + ("CLOSE",)):
        width = TAB_W if row < 5 else CLOSE_W
        for state, (face, ink) in enumerate(looks):
            x, y = state * TAB_W, row * TAB_H
            c.round_rect(x + 2, y + 2, x + width - 2, y + TAB_H - 2, 10, face)
            c.text(x + (width - text_width(word, 2)) // 2, y + 13, word, 2, ink)
    return c


# -- the item table --------------------------------------------------------------


def items():
    """Item n (1..227) -> (label, value, x, y, w, h, ((sx, sy) x 4)); items not listed are empty."""
    out = {}
    for k in range(6):
        x = CLOSE_X if k == 5 else 24 + (TAB_W + 8) * k
        w = CLOSE_W if k == 5 else TAB_W
        name = "close" if k == 5 else "tab " + TABS[k].lower()
        out[k + 1] = (name, 3, x, TAB_Y, w, TAB_H, tuple((s * TAB_W, k * TAB_H) for s in (0, 1, 2, 0)))
    for page in range(5):
        for item, (word, cx, top) in NODES[page].items():
            row = ICON_ORDER.index(item)
            out[item] = (word.lower(), 0, cx - NODE_W // 2, top, NODE_W, NODE_H,
                         tuple((s * NODE_W, row * NODE_H) for s in (0, 1, 2, 0)))
        layout, _ = _line_layout(page)
        for item, (x, y, w, h, sx, sy) in layout.items():
            out[item] = ("line", 2, x, y, w, h, ((sx, sy),) * 4)
    return out


def write_csv(path):
    table = items()
    lines = ["フロー / flow chart,1",
             "名前 / item,値 / value,x,y,幅 / width,高さ / height,通常x,通常y,選択x,選択y,押下x,押下y,予備x,予備y"]
    for n in range(1, 228):
        if n in table:
            name, value, x, y, w, h, sources = table[n]
            fields = [name, value, x, y, w, h] + [v for s in sources for v in s]
        else:
            fields = ["-"] + [0] * 13
        lines.append(",".join(str(f) for f in fields))
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def flow_pictures():
    """(folder, file name, writer) of every picture of the flow chart."""
    out = []
    for page in range(5):
        out.append(("system", BACKGROUNDS[page], lambda p, k=page: write_bmp(p, background(k))))
        out.append(("system", LINE_SHEETS[page], lambda p, k=page: write_bmp(p, line_sheet(k), bits=32)))
    out.append(("system", "Flow_icon.bmp", lambda p: write_bmp(p, icon_sheet(), bits=32)))
    out.append(("system", "Flow_button.bmp", lambda p: write_bmp(p, button_sheet(), bits=32)))
    return out


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--csv", required=True, help="where to write system7-1.csv")
    write_csv(ap.parse_args().csv)
