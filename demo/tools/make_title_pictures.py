#!/usr/bin/python3
"""Writes the demo's title screen into vs_gra/ as PNG:

TTL01    the title over the evening platform of BG01, with its four buttons
TTL01P   its parts picture: the buttons lit, at the same places

The click map "TITLE" of vs_data/map.txt lights each button from TTL01P. Run it
after the backgrounds (make_layer_pictures.py). Needs Pillow.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lettering import MINCHO, label, load, plate, save  # noqa: E402
from PIL import Image, ImageDraw  # noqa: E402

# The buttons, as the click map "TITLE" has them (x1, y1, x2, y2).
BUTTONS = [("はじめから", (300, 330, 500, 370)), ("つづきから", (300, 380, 500, 420)),
           ("おまけ", (300, 430, 500, 470)), ("おわる", (300, 480, 500, 520))]


def title(lit):
    picture = load("BG01")
    shade = Image.new("RGB", picture.size, (20, 16, 40))
    picture = Image.blend(picture, shade, 0.35)
    draw = ImageDraw.Draw(picture)
    label(draw, (0, 90, 800, 170), "Vestra デモ", 60, (255, 252, 240), MINCHO, shadow=(40, 30, 60))
    label(draw, (0, 170, 800, 220), "～ 春の駅 ～", 30, (255, 236, 210), MINCHO, shadow=(40, 30, 60))
    for text, box in BUTTONS:
        if lit:
            plate(draw, box, (214, 140, 50), (255, 226, 150), radius=12, width=2)
            label(draw, box, text, 22, (255, 255, 255))
        else:
            plate(draw, box, (28, 34, 70), (150, 160, 210), radius=12, width=2)
            label(draw, box, text, 22, (235, 238, 250))
    label(draw, (0, 560, 800, 590), "© Vestra ― 遊び方: クリックで進む、右クリックでメニュー", 13, (230, 226, 240))
    return picture


def main():
    save(title(False), "TTL01")
    save(title(True), "TTL01P")


if __name__ == "__main__":
    main()
