#!/usr/bin/python3
"""Writes the demo's recollection-screen pictures into vs_gra/ as PNG:

ss_kaiso    the screen: seven tabs, the scene grid, the slot panel, ten slot
            tabs, the slot name field and the leave, play, clear and rename
            buttons, each in its resting look
ss_kaiso2   the same layout with every control lit
ss_kaiso_p  page buttons: 25 columns normal, 25 selected; 58 rows per page,
            eight pages, each marked with as many dots as its number

The rectangles are the screen's fixed layout. The lettering (the title, the
two tabs the demo's sys_flashbak fills, the slot numbers and the buttons' names)
needs Pillow.
"""
import os
import sys

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, DEMO)
from make_text_pictures import write_png  # noqa: E402

TABS = [(18 + 82 * k, 63, 80, 50) for k in range(2)]  # the demo fills two of the seven
TAB_NAMES = ["朝と音", "ホーム"]
BUTTON_NAMES = ["戻る", "再生", "クリア", "名前変更"]
SLOT_TABS = [(72 + 44 * k, 514, 44, 43) for k in range(10)]
BUTTONS = [(561, 547, 110, 42), (674, 547, 110, 42), (674, 504, 103, 30), (410, 559, 101, 28)]
GRID = (18, 148, 496, 352)
PANEL = (568, 155, 208, 348)
NAME = (84, 562, 316, 21)

BACK = (28, 34, 58)
RESTING = (70, 80, 120)
LIT = (220, 150, 60)


def inside(r, x, y):
    return r[0] <= x < r[0] + r[2] and r[1] <= y < r[1] + r[3]


def edge(r, x, y):
    return x in (r[0], r[0] + r[2] - 1) or y in (r[1], r[1] + r[3] - 1)


def shade(c, d):
    return tuple(max(0, min(255, v + d)) for v in c)


def screen(lit):
    def pixel(x, y):
        # A soft vertical gradient behind everything.
        base = shade(BACK, y // 40)
        for r in TABS + SLOT_TABS + BUTTONS:
            if inside(r, x, y):
                face = LIT if lit else RESTING
                return shade(face, 40) if edge(r, x, y) else face
        if inside(PANEL, x, y) or inside(GRID, x, y):
            return (200, 200, 220) if edge(PANEL if inside(PANEL, x, y) else GRID, x, y) else (16, 20, 36)
        if inside(NAME, x, y):
            return (10, 12, 24)
        return base
    return pixel


def page_button(x, y):
    page, row = divmod(y, 58)
    selected = x >= 25
    col = x % 25
    face = LIT if selected else RESTING
    if col in (0, 24) or row in (0, 57):
        return shade(face, 50)
    # dots down the middle: one per page number
    if 10 <= col < 15 and 6 <= row and (row - 6) % 8 < 4 and (row - 6) // 8 <= page:
        return (250, 250, 250)
    return face


def letter(name):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from lettering import label, load, save, text_at
    from PIL import ImageDraw
    picture = load(name)
    draw = ImageDraw.Draw(picture)
    text_at(draw, (18, 16), "回想", 30, (235, 235, 245))
    text_at(draw, (100, 30), "見た場面をもう一度", 14, (170, 176, 210))
    for (x, y, w, h), text in zip(TABS, TAB_NAMES):
        label(draw, (x, y, x + w, y + h), text, 16, (245, 245, 250))
    for k, (x, y, w, h) in enumerate(SLOT_TABS):
        label(draw, (x, y, x + w, y + h), str(k + 1), 15, (245, 245, 250))
    for (x, y, w, h), text in zip(BUTTONS, BUTTON_NAMES):
        label(draw, (x, y, x + w, y + h), text, 16, (245, 245, 250))
    save(picture, name)


if __name__ == "__main__":
    write_png("ss_kaiso", 800, 600, screen(False))
    write_png("ss_kaiso2", 800, 600, screen(True))
    letter("ss_kaiso")
    letter("ss_kaiso2")
    write_png("ss_kaiso_p", 50, 58 * 8, page_button)
