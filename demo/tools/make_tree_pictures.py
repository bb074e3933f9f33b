#!/usr/bin/python3
"""Writes the demo's selection-tree pictures into vs_gra/ as PNG, each a picture
with its mask beside it:

tree_base1, tree_base2  the panel over the scene (800x600), normal and lit: the
                        left column's frame at (40,90)-(400,530) and a shaded
                        place for the right column at (416,108)-(744,520)
trlvl0                  the title of tree 0, drawn at (50,54)
tr_ret1, tr_ret2        the return button (144x28), normal and lit
tr_plate1, tr_plate2    an entry plate (280x32), normal and lit
tr_cf_base              the confirmation box (408x280), drawn at (196,157)
tr_cf_y1, tr_cf_y2      yes (a ring), normal and lit (144x40)
tr_cf_n1, tr_cf_n2      no (a cross), normal and lit (144x40)

The title, the return button and the answers carry their words too (Pillow).
"""
import os
import sys

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, DEMO)
from make_text_pictures import write_png  # noqa: E402


def masked(name, width, height, picture, mask):
    write_png(name, 2 * width, height,
              lambda x, y: picture(x, y) if x < width else (mask(x - width, y),) * 3)


def inside(x, y, box):
    return box[0] <= x < box[2] and box[1] <= y < box[3]


FRAME = (40, 90, 400, 530)
INNER = (56, 108, 388, 520)
RIGHT = (416, 108, 744, 520)


def base(lit):
    edge = (120, 170, 230) if lit else (60, 90, 140)

    def picture(x, y):
        if inside(x, y, INNER) or inside(x, y, RIGHT):
            return (20, 30, 50)
        return edge

    def mask(x, y):
        if inside(x, y, INNER) or inside(x, y, RIGHT):
            return 170
        return 230 if inside(x, y, FRAME) else 0

    return picture, mask


def full(x, y):
    return 240


def rounded(w, h, level=240):
    return lambda x, y: 0 if (x in (0, w - 1) and y in (0, h - 1)) else level


def button(w, h, fill, rim):
    return lambda x, y: rim if x < 2 or y < 2 or x >= w - 2 or y >= h - 2 else fill


def ring(fill, mark):
    def picture(x, y):
        d = (x - 72) ** 2 + (y - 20) ** 2
        return mark if 100 <= d <= 196 else fill
    return picture


def cross(fill, mark):
    def picture(x, y):
        dx, dy = x - 72, y - 20
        on = abs(dx) <= 12 and abs(dy) <= 12 and (abs(dx - dy) <= 2 or abs(dx + dy) <= 2)
        return mark if on else fill
    return picture


def main():
    for n, lit in ((1, False), (2, True)):
        picture, mask = base(lit)
        masked(f"tree_base{n}", 800, 600, picture, mask)
    masked("trlvl0", 300, 30,
           lambda x, y: (230, 200, 120) if (x // 6) % 2 == 0 or y in (0, 29) else (120, 90, 40),
           rounded(300, 30))
    for n, (fill, rim) in ((1, ((70, 70, 90), (150, 150, 170))), (2, ((150, 110, 50), (250, 220, 140)))):
        masked(f"tr_ret{n}", 144, 28,
               lambda x, y, f=fill, r=rim: r if (abs(y - 14) <= 8 - abs(x - 30) // 2 and x < 46) else
               button(144, 28, f, r)(x, y), rounded(144, 28))
    masked("tr_plate1", 280, 32, button(280, 32, (40, 60, 100), (110, 140, 190)), rounded(280, 32, 220))
    masked("tr_plate2", 280, 32, button(280, 32, (150, 100, 40), (250, 210, 130)), rounded(280, 32))
    masked("tr_cf_base", 408, 280, button(408, 280, (30, 40, 70), (140, 170, 220)), rounded(408, 280, 235))
    masked("tr_cf_y1", 144, 40, ring((40, 60, 100), (200, 220, 250)), rounded(144, 40))
    masked("tr_cf_y2", 144, 40, ring((150, 100, 40), (255, 240, 200)), rounded(144, 40))
    masked("tr_cf_n1", 144, 40, cross((40, 60, 100), (200, 220, 250)), rounded(144, 40))
    masked("tr_cf_n2", 144, 40, cross((150, 100, 40), (255, 240, 200)), rounded(144, 40))


def letter(name, width, box, text, size, colour):
    """Writes text into the picture half of a written picture-and-mask pair, and
    makes the mask under it opaque so the words show whole."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from lettering import label, load, save
    from PIL import ImageDraw
    picture = load(name)
    draw = ImageDraw.Draw(picture)
    label(draw, box, text, size, colour)
    draw.rectangle((width + box[0], box[1], width + box[2] - 1, box[3] - 1), fill=(240, 240, 240))
    save(picture, name)


def words():
    # The title plate loses its stripes for the question the tree asks.
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from lettering import load, save
    from PIL import ImageDraw
    title = load("trlvl0")
    ImageDraw.Draw(title).rectangle((2, 2, 297, 27), fill=(120, 90, 40))
    save(title, "trlvl0")
    letter("trlvl0", 300, (2, 2, 298, 28), "駅を出て、どこへ行こう？", 17, (255, 240, 200))
    for n, colour in ((1, (220, 225, 240)), (2, (255, 250, 235))):
        letter(f"tr_ret{n}", 144, (48, 4, 140, 24), "戻る", 15, colour)
        letter(f"tr_cf_y{n}", 144, (90, 6, 140, 34), "はい", 15, colour)
        letter(f"tr_cf_n{n}", 144, (90, 6, 140, 34), "いいえ", 14, colour)


if __name__ == "__main__":
    main()
    words()
