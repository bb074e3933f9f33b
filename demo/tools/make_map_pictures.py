#!/usr/bin/python3
"""Writes the demo's schedule map (the `map` command) into vs_gra/ as PNG:

MAP01          the town map the day is planned on (800x600)
MAPSEL01       the three questions, one strip of 70 rows each, 680 pixels of
               picture then 680 of mask, drawn at (60, 350)
hs_sel         the option bar, 426x34, its mask beside it; the engine writes
               the option's text on it
hs_meter_base  the heading over the map, 800x70, its mask beside it
day03          the day's card, 150x60, its mask beside it: the map shows it at
               (630, 20) for V100 = 3, the story screen's day indicator at
               (15, 15) for S110 = 3
level02        the weather, 26x26 with its mask, drawn at (643, 21) for the day
               S110 = 3 while S111 is set
level05-07     one to three hearts for the fun had, 120x28 with their mask,
               drawn at (671, 50) for S112 = 1-3

The options themselves are the texts of vs_data/mapctrl.txt. Needs Pillow.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lettering import canvas, label, plate, save, side_by_side, vertical_gradient  # noqa: E402
from PIL import ImageDraw  # noqa: E402

QUESTIONS = ["朝は、どこへ行こう？", "昼は、何をしよう？", "夕方は、どうしよう？"]


def town():
    picture, draw = canvas(800, 600)
    vertical_gradient(picture, (0, 0, 800, 600), (214, 224, 196), (190, 204, 172))
    # A river, the railway and the roads of a small town.
    draw.line([(0, 260), (200, 230), (420, 280), (800, 240)], fill=(120, 170, 220), width=26)
    draw.line([(0, 150), (800, 150)], fill=(90, 90, 100), width=8)
    for x in range(0, 800, 24):
        draw.line([(x, 144), (x, 156)], fill=(240, 240, 240), width=2)
    for x in (160, 420, 660):
        draw.line([(x, 60), (x, 340)], fill=(250, 246, 232), width=12)
    draw.line([(0, 320), (800, 320)], fill=(250, 246, 232), width=12)
    for (x, y), name in (((420, 150), "駅"), ((160, 100), "パン屋"), ((660, 100), "図書館"),
                         ((300, 300), "公園"), ((560, 300), "映画館"), ((740, 200), "丘")):
        draw.ellipse((x - 10, y - 10, x + 10, y + 10), fill=(210, 80, 60), outline=(255, 255, 255), width=2)
        label(draw, (x - 50, y + 12, x + 50, y + 34), name, 15, (50, 50, 60))
    return picture


def questions():
    picture, draw = canvas(680, 210)
    mask, mdraw = canvas(680, 210)
    for n, text in enumerate(QUESTIONS):
        box = (0, 70 * n + 6, 680, 70 * n + 64)
        plate(draw, box, (34, 44, 84), (170, 190, 240), radius=12, width=2)
        label(draw, box, text, 26, (255, 255, 255))
        plate(mdraw, box, (235, 235, 235), radius=12)
    return side_by_side(picture, mask)


def option_bar():
    picture, draw = canvas(426, 34)
    # The engine writes the option in the current text colour, white: a dark bar.
    plate(draw, (0, 0, 426, 34), (40, 52, 100), (240, 190, 100), radius=8, width=2)
    mask, mdraw = canvas(426, 34)
    plate(mdraw, (0, 0, 426, 34), (255, 255, 255), radius=8)
    return side_by_side(picture, mask)


def heading():
    picture, draw = canvas(800, 70)
    mask, mdraw = canvas(800, 70)
    plate(draw, (20, 12, 300, 58), (34, 44, 84), (170, 190, 240), radius=10, width=2)
    label(draw, (20, 12, 300, 58), "きょうの予定", 24, (255, 255, 255))
    plate(mdraw, (20, 12, 300, 58), (230, 230, 230), radius=10)
    return side_by_side(picture, mask)


def day_card():
    picture, draw = canvas(150, 60)
    mask, mdraw = canvas(150, 60)
    plate(draw, (0, 0, 150, 60), (250, 248, 240), (90, 90, 110), radius=8, width=2)
    draw.rectangle((2, 2, 147, 20), fill=(200, 60, 70))
    label(draw, (0, 2, 150, 21), "4月", 15, (255, 255, 255))
    label(draw, (0, 21, 150, 58), "3日（日）", 26, (40, 40, 60))
    plate(mdraw, (0, 0, 150, 60), (255, 255, 255), radius=8)
    return side_by_side(picture, mask)


def weather():
    picture, draw = canvas(26, 26)
    mask, mdraw = canvas(26, 26)
    draw.ellipse((0, 0, 25, 25), fill=(255, 170, 40), outline=(255, 255, 255), width=2)
    label(draw, (0, 0, 26, 26), "晴", 16, (255, 255, 255))
    mdraw.ellipse((0, 0, 25, 25), fill=(255, 255, 255))
    return side_by_side(picture, mask)


def hearts(count):
    picture, draw = canvas(120, 28)
    mask, mdraw = canvas(120, 28)
    plate(draw, (0, 0, 120, 28), (40, 52, 100), (240, 190, 100), radius=8, width=2)
    label(draw, (4, 0, 56, 28), "楽しさ", 14, (255, 255, 255))
    for n in range(3):
        label(draw, (56 + 20 * n, 0, 76 + 20 * n, 28), "♥", 18, (255, 110, 150) if n < count else (90, 96, 130))
    plate(mdraw, (0, 0, 120, 28), (255, 255, 255), radius=8)
    return side_by_side(picture, mask)


def main():
    save(town(), "MAP01")
    save(questions(), "MAPSEL01")
    save(option_bar(), "hs_sel")
    save(heading(), "hs_meter_base")
    save(day_card(), "day03")
    save(weather(), "level02")
    for count in (1, 2, 3):
        save(hearts(count), "level%02d" % (count + 4))


if __name__ == "__main__":
    main()
