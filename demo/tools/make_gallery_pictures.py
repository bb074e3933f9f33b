#!/usr/bin/python3
"""Writes the demo gallery's pictures into vs_gra/ as PNG:

GAL_PAGE, GAL_PAGE2     page 0 of the picture gallery, normal and lit: small
                        copies of AST01, AROOF and BG01 in frames, the page,
                        exit and view buttons
GAL_PAGEB, GAL_PAGEB2   page 1: AST02
GAL_MUSIC, GAL_MUSIC2   the music room: one record for music 1
GAL_SCENE, GAL_SCENE2   the scene view, one page: small copies of MAP01, ROUTE
                        and AST02 for the scenes it replays, the band where
                        the engine writes the caption of the scene pointed at
GAL_PLATE               the cover of a thumbnail with nothing seen, mask beside it
GAL_PLATE2              the half cover of a thumbnail partly seen, mask beside it
GAL_DIGITS              ten 16x24 digits stacked, mask beside them

Run it after the backgrounds it copies (make_layer_pictures.py and the others).
The rectangles match vs_data/view.txt.
"""
import os
import struct
import sys
import zlib

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, DEMO)
from make_text_pictures import write_png  # noqa: E402

GRA = os.path.join(DEMO, "vs_gra")
THUMB_W, THUMB_H = 160, 120
THUMBS = [(80, 160), (320, 160), (560, 160)]
NEXT, PREV, EXIT = (660, 500, 760, 540), (40, 500, 140, 540), (350, 500, 450, 540)
SWITCH = [(620, 20, 690, 60), (710, 20, 780, 60), (530, 20, 600, 60)]  # M1 pictures, M2 music, M3 scenes
CAPTION = (160, 320, 640, 360)
DIGIT_W, DIGIT_H = 16, 24

# Seven segments per digit: a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle.
SEGMENTS = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"]


def read_png(name):
    """An 8-bit RGB or RGBA picture as (width, height, rows of (r, g, b))."""
    with open(os.path.join(GRA, name + ".png"), "rb") as f:
        data = f.read()
    pos, idat, width, height, kind = 8, b"", 0, 0, 2
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, _, kind = struct.unpack(">IIBB", body[:10])
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    bpp = 4 if kind == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def thumbnail(name):
    w, h, rows = read_png(name)
    # A wide picture shows its left part, as the full-screen view first shows its right end.
    return [[rows[y * h // THUMB_H][x * min(w, 800) // THUMB_W] for x in range(THUMB_W)]
            for y in range(THUMB_H)]


def smooth_thumbnail(name):
    """A thumbnail averaged from the whole picture, so thin lines stay."""
    from PIL import Image
    small = Image.open(os.path.join(GRA, name + ".png")).convert("RGB").resize((THUMB_W, THUMB_H), Image.BOX)
    return [[small.getpixel((x, y)) for x in range(THUMB_W)] for y in range(THUMB_H)]


def inside(rect, x, y):
    return rect[0] <= x < rect[2] and rect[1] <= y < rect[3]


def segment_on(digit, x, y, w, h):
    """Whether (x, y) of a w x h cell lies on a lit segment of the digit. The
    digit keeps 2 pixels free on either side, so digits set side by side (the
    percentage) stay apart instead of running into one another."""
    x, w = x - 2, w - 4
    if not 0 <= x < w:
        return False
    t = max(2, w // 5)
    mid = h // 2
    segs = SEGMENTS[digit]
    return (("a" in segs and y < t and t <= x < w - t) or
            ("d" in segs and y >= h - t and t <= x < w - t) or
            ("g" in segs and mid - t // 2 <= y < mid + (t + 1) // 2 and t <= x < w - t) or
            ("f" in segs and x < t and t <= y < mid) or
            ("b" in segs and x >= w - t and t <= y < mid) or
            ("e" in segs and x < t and mid <= y < h - t) or
            ("c" in segs and x >= w - t and mid <= y < h - t))


def arrow(rect, x, y, right):
    cx, cy = (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2
    dx = (x - cx) if right else (cx - x)
    return -10 <= dx <= 10 and abs(y - cy) <= (10 - dx) // 2 + 1


def cross(rect, x, y):
    cx, cy = (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2
    dx, dy = x - cx, y - cy
    return abs(dx) <= 10 and abs(dy) <= 10 and (abs(dx - dy) <= 1 or abs(dx + dy) <= 1)


def page(thumbs, lit, music=False, arrows=True):
    """thumbs: one picture (rows) or None per thumbnail place; arrows: the page
    has the next and previous buttons."""
    base = (30, 36, 60) if not music else (40, 30, 50)
    frame = (230, 190, 90) if lit else (110, 110, 140)
    button = (90, 120, 200) if lit else (55, 65, 100)

    def pixel(x, y):
        for n, (tx, ty) in enumerate(THUMBS):
            if n < len(thumbs) and thumbs[n] is not None:
                if tx <= x < tx + THUMB_W and ty <= y < ty + THUMB_H:
                    p = thumbs[n][y - ty][x - tx]
                    if x - tx < 3 or y - ty < 3 or x - tx >= THUMB_W - 3 or y - ty >= THUMB_H - 3:
                        return frame
                    return tuple(min(255, c + 40) for c in p) if lit else p
        for rect, mark in ((NEXT, "next"), (PREV, "prev"), (EXIT, "exit"),
                           (SWITCH[0], "m1"), (SWITCH[1], "m2"), (SWITCH[2], "m3")):
            if not arrows and mark in ("next", "prev"):
                continue
            if inside(rect, x, y):
                on = {"next": lambda: arrow(rect, x, y, True), "prev": lambda: arrow(rect, x, y, False),
                      "exit": lambda: cross(rect, x, y),
                      "m1": lambda: segment_on(1, x - rect[0] - 27, y - rect[1] - 8, DIGIT_W, DIGIT_H)
                      if 0 <= x - rect[0] - 27 < DIGIT_W and 0 <= y - rect[1] - 8 < DIGIT_H else False,
                      "m2": lambda: segment_on(2, x - rect[0] - 27, y - rect[1] - 8, DIGIT_W, DIGIT_H)
                      if 0 <= x - rect[0] - 27 < DIGIT_W and 0 <= y - rect[1] - 8 < DIGIT_H else False,
                      "m3": lambda: False}[mark]()
                return (240, 240, 240) if on else button
        shade = y * 40 // 600
        return (base[0] + shade, base[1] + shade, base[2] + shade)
    return pixel


def record(lit):
    """The music room's one record, drawn where thumbnail 1 sits."""
    rows = []
    for y in range(THUMB_H):
        row = []
        for x in range(THUMB_W):
            d = ((x - THUMB_W / 2) ** 2 + (y - THUMB_H / 2) ** 2) ** 0.5
            if d < 8:
                row.append((240, 200, 80) if lit else (180, 140, 60))
            elif d < 55:
                groove = int(d) % 6 == 0
                row.append((70, 70, 80) if groove else (20, 20, 26))
            else:
                row.append((60, 50, 80))
        rows.append(row)
    return rows


def plate(x, y):
    if x >= THUMB_W:
        return (255,) * 3
    stripe = ((x + y) // 12) % 2
    return (70, 70, 90) if stripe else (50, 50, 66)


def plate2(x, y):
    if x >= THUMB_W:
        xx = x - THUMB_W
        return (150,) * 3 if y >= THUMB_H - 24 and xx < THUMB_W else (0,) * 3
    return (40, 40, 60)


def digits(x, y):
    d, row = divmod(y, DIGIT_H)
    on = segment_on(d, x % DIGIT_W, row, DIGIT_W, DIGIT_H)
    if x >= DIGIT_W:
        return (255,) * 3 if on else (0,) * 3
    return (255, 230, 140)


def letter(name, lit, title, percentage, caption=False, arrows=True):
    """Puts the page's lettering on a written page: its title, the buttons' labels,
    on the picture gallery the per-cent sign after the engine's digits, and on
    the scene view the empty band of the captions."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from lettering import label, load, save, text_at
    from PIL import ImageDraw
    picture = load(name)
    draw = ImageDraw.Draw(picture)
    button = (90, 120, 200) if lit else (55, 65, 100)
    buttons = [(EXIT, "戻る"), (SWITCH[0], "CG"), (SWITCH[1], "音楽"), (SWITCH[2], "シーン")]
    if arrows:
        buttons += [(NEXT, "次へ ▶"), (PREV, "◀ 前へ")]
    for rect, text in buttons:
        draw.rectangle((rect[0], rect[1], rect[2] - 1, rect[3] - 1), fill=button)
        label(draw, rect, text, 17, (240, 240, 240))
    text_at(draw, (40, 90), title, 26, (235, 235, 245))
    if caption:
        # Left empty: the engine writes the caption of the scene pointed at in it.
        draw.rectangle((CAPTION[0], CAPTION[1], CAPTION[2] - 1, CAPTION[3] - 1), fill=(20, 24, 44),
                       outline=(110, 110, 140), width=2)
    if percentage:
        # The engine draws the digits at x 40, 56 and 72 (16 wide, 24 high) from y 40.
        label(draw, (40 + 3 * DIGIT_W + 2, 40, 40 + 3 * DIGIT_W + 24, 40 + DIGIT_H), "%", 22, (255, 230, 140))
        text_at(draw, (40 + 3 * DIGIT_W + 30, 44), "見た絵", 15, (200, 200, 220))
    save(picture, name)


def main():
    first = [thumbnail("AST01"), thumbnail("AROOF"), thumbnail("BG01")]
    second = [thumbnail("AST02")]
    write_png("GAL_PAGE", 800, 600, page(first, False))
    write_png("GAL_PAGE2", 800, 600, page(first, True))
    write_png("GAL_PAGEB", 800, 600, page(second, False))
    write_png("GAL_PAGEB2", 800, 600, page(second, True))
    write_png("GAL_MUSIC", 800, 600, page([record(False)], False, music=True))
    write_png("GAL_MUSIC2", 800, 600, page([record(True)], True, music=True))
    scenes = [smooth_thumbnail("MAP01"), smooth_thumbnail("ROUTE"), smooth_thumbnail("AST02")]
    write_png("GAL_SCENE", 800, 600, page(scenes, False, arrows=False))
    write_png("GAL_SCENE2", 800, 600, page(scenes, True, arrows=False))
    for name, lit, title, percentage in (("GAL_PAGE", False, "ギャラリー", True), ("GAL_PAGE2", True, "ギャラリー", True),
                                         ("GAL_PAGEB", False, "ギャラリー", True), ("GAL_PAGEB2", True, "ギャラリー", True),
                                         ("GAL_MUSIC", False, "音楽室", False), ("GAL_MUSIC2", True, "音楽室", False)):
        letter(name, lit, title, percentage)
    for name, lit in (("GAL_SCENE", False), ("GAL_SCENE2", True)):
        letter(name, lit, "シーン", False, caption=True, arrows=False)
    write_png("GAL_PLATE", 2 * THUMB_W, THUMB_H, plate)
    write_png("GAL_PLATE2", 2 * THUMB_W, THUMB_H, plate2)
    write_png("GAL_DIGITS", 2 * DIGIT_W, 10 * DIGIT_H, digits)


if __name__ == "__main__":
    main()
