#!/usr/bin/python3
"""Writes the demo's choice and click-map pictures into vs_gra/ as PNG:

sys_sw, sys_sw2    a choice row, normal and highlighted: a 480x40 plate over its
                   mask (480x80), so the row lies over the scene with soft corners
sys_sww, sys_sww2  the same 640 wide, for choices in novel mode
CMAP01           the station concourse the click map "STATION" lies over
CMAP01P          its parts image: the lit ticket machine and door at their own
                 places, the sign the door shows at (0,500)-(200,580), and the
                 poster in the key colour $F00 of its colour region
"""
import os
import sys

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, DEMO)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_text_pictures import OUT, write_png  # noqa: E402


def inside(x, y, box):
    return box[0] <= x < box[2] and box[1] <= y < box[3]


def choice_row(width, fill, edge):
    """A rounded plate over its mask; the text is the engine's, drawn on it."""
    from lettering import canvas, plate, stacked
    picture, draw = canvas(width, 40)
    plate(draw, (0, 0, width, 40), fill, edge, radius=10, width=2)
    mask, mdraw = canvas(width, 40)
    plate(mdraw, (0, 0, width, 40), (215, 215, 215), (255, 255, 255), radius=10, width=2)
    return stacked(picture, mask)


TICKET = (120, 200, 260, 420)
DOOR = (540, 180, 700, 420)
SIGN = (0, 500, 200, 580)
POSTER = (400, 150, 50)  # centre and radius


def on_poster(x, y):
    return (x - POSTER[0]) ** 2 + (y - POSTER[1]) ** 2 < POSTER[2] ** 2


def concourse(x, y):
    if on_poster(x, y):
        return (190, 60, 60)
    if inside(x, y, TICKET):
        return (150, 150, 160) if (y - TICKET[1]) % 60 > 4 else (90, 90, 100)
    if inside(x, y, DOOR):
        return (120, 80, 50) if abs(x - 620) > 2 else (60, 40, 20)
    if y < 320:
        return (200, 210, 220 - y // 8)
    return (110 + (x // 40 + y // 40) % 2 * 20, 100, 90)


def parts(x, y):
    if on_poster(x, y):
        return (255, 0, 0)
    if inside(x, y, TICKET):
        edge = x < TICKET[0] + 4 or x >= TICKET[2] - 4 or y < TICKET[1] + 4 or y >= TICKET[3] - 4
        return (255, 230, 80) if edge else (210, 210, 230)
    if inside(x, y, DOOR):
        edge = x < DOOR[0] + 4 or x >= DOOR[2] - 4 or y < DOOR[1] + 4 or y >= DOOR[3] - 4
        return (255, 230, 80) if edge else (170, 120, 80)
    if inside(x, y, SIGN):
        # An arrow pointing right on a green board.
        ax, ay = x - SIGN[0], y - SIGN[1]
        arrow = (40 <= ax < 130 and 32 <= ay < 48) or (130 <= ax < 160 and abs(ay - 40) < 160 - ax)
        return (255, 255, 255) if arrow else (30, 120, 60)
    return (0, 0, 0)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    from lettering import save
    # The engine writes a lit row's text in red (colour 2) in the window and in
    # yellow (colour 4) in novel mode: each lit plate keeps its text legible.
    for suffix, width, lit in (("", 480, (255, 240, 214)), ("w", 640, (110, 60, 20))):
        save(choice_row(width, (20, 30, 70), (120, 140, 200)), "sys_sw" + suffix)
        save(choice_row(width, lit, (230, 160, 60)), "sys_sw" + suffix + "2")
    write_png("CMAP01", 800, 600, concourse)
    write_png("CMAP01P", 800, 600, parts)
