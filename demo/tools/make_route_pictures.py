#!/usr/bin/python3
"""Writes the pictures of the demo's ride home (vs_data/route_demo.txt) into
vs_gra/ as PNG:

ROUTE    the route map over the train's door (800x600): four stations on one
         line, their names on dark plates; the text window covers y 400-600
OTRAIN   the marker that runs along the line, an object: a 64x40 picture over
         its mask; the train sits 12 pixels in from either side, so steps of
         up to 12 pixels leave no trail
OSTAMP   the ring put round a station passed, an object (48x48 over its mask)
ROUTEP   the parts image `ptset` lights a station with: the lit name plates of
         the four stations, one under another at (0, 44 n), cyan around them
DNEXT    the announcement board `direct` shows, opaque (400x100)

Needs Pillow.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lettering import canvas, label, plate, save, stacked, text_at, vertical_gradient  # noqa: E402

# The stations' centres on the line at y LINE_Y; a name plate of PLATE_W x
# PLATE_H hangs below each one from y PLATE_Y.
STATIONS = [(100, "はるの駅"), (300, "川辺"), (500, "中央"), (700, "港町")]
LINE_Y = 250
PLATE_W, PLATE_H, PLATE_Y = 120, 40, 282
CYAN = (0, 255, 255)


def name_plate(draw, box, name, lit):
    if lit:
        plate(draw, box, (255, 214, 80), (255, 250, 220), radius=8, width=2)
        label(draw, box, name, 22, (60, 36, 0))
    else:
        plate(draw, box, (40, 48, 70), (150, 160, 190), radius=8, width=2)
        label(draw, box, name, 22, (240, 240, 245))


def route_map():
    picture, draw = canvas(800, 600)
    vertical_gradient(picture, (0, 0, 800, 600), (238, 234, 222), (214, 208, 194))
    # The board's frame and heading.
    draw.rectangle((20, 20, 779, 379), outline=(120, 110, 100), width=3)
    plate(draw, (40, 40, 360, 96), (30, 100, 60), (240, 240, 240), radius=8, width=2)
    label(draw, (40, 40, 360, 96), "はるの線　路線図", 28, (255, 255, 255))
    text_at(draw, (500, 56), "→ 港町・海岸方面", 22, (80, 70, 60))
    # The line, its stations and their plates.
    draw.line([(STATIONS[0][0], LINE_Y), (STATIONS[-1][0], LINE_Y)], fill=(200, 60, 90), width=14)
    for x, name in STATIONS:
        draw.ellipse((x - 14, LINE_Y - 14, x + 14, LINE_Y + 14), fill=(255, 255, 255),
                     outline=(200, 60, 90), width=5)
        name_plate(draw, (x - PLATE_W // 2, PLATE_Y, x + PLATE_W // 2, PLATE_Y + PLATE_H), name, False)
    return picture


def marker():
    picture, draw = canvas(64, 40)
    mask, mdraw = canvas(64, 40)
    # The body with its windows, on a rounded front; the mask has the same shape.
    body = (12, 8, 52, 32)
    plate(draw, body, (40, 130, 200), (255, 255, 255), radius=7, width=2)
    for wx in (17, 28, 39):
        draw.rectangle((wx, 13, wx + 7, 20), fill=(220, 240, 255))
    draw.rectangle((14, 24, 49, 26), fill=(230, 200, 60))
    plate(mdraw, body, (255, 255, 255), radius=7)
    return stacked(picture, mask)


def stamp():
    picture, draw = canvas(48, 48)
    mask, mdraw = canvas(48, 48)
    draw.ellipse((2, 2, 45, 45), outline=(230, 40, 40), width=5)
    mdraw.ellipse((2, 2, 45, 45), outline=(255, 255, 255), width=5)
    return stacked(picture, mask)


def lit_plates():
    picture, draw = canvas(PLATE_W, PLATE_H * len(STATIONS) + 4 * (len(STATIONS) - 1), CYAN)
    for n, (_, name) in enumerate(STATIONS):
        y = n * (PLATE_H + 4)
        name_plate(draw, (0, y, PLATE_W, y + PLATE_H), name, True)
    return picture


def board():
    picture, draw = canvas(400, 100, (16, 16, 16))
    draw.rectangle((0, 0, 399, 99), outline=(90, 90, 90), width=4)
    label(draw, (0, 8, 400, 62), "つぎは　港町", 38, (255, 150, 40))
    label(draw, (0, 62, 400, 92), "Next: Minatomachi", 20, (255, 190, 110))
    return picture


def main():
    save(route_map(), "ROUTE")
    save(marker(), "OTRAIN")
    save(stamp(), "OSTAMP")
    save(lit_plates(), "ROUTEP")
    save(board(), "DNEXT")


if __name__ == "__main__":
    main()
