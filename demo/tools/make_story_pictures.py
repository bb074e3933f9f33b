#!/usr/bin/python3
"""Writes pictures of the demo's later scenes into vs_gra/ as PNG:

APANO    the platform from end to end, 1600x600: the picture `scroll` crosses
WIPE01   the wipe mask of transition 5: dark at the top left, so the change
         sweeps across the screen along the diagonal

Needs Pillow.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lettering import label, save, vertical_gradient  # noqa: E402
from PIL import Image, ImageDraw  # noqa: E402


def panorama():
    picture = Image.new("RGB", (1600, 600))
    vertical_gradient(picture, (0, 0, 1600, 360), (110, 160, 228), (226, 234, 244))
    draw = ImageDraw.Draw(picture)
    draw.ellipse((1450, 60, 1500, 110), fill=(255, 250, 224))
    # Hills far away, the platform's edge with its yellow line, the platform.
    for i in range(9):
        x = i * 200 - 60
        draw.ellipse((x, 290, x + 320, 430), fill=(150, 180, 160))
    draw.rectangle((0, 360, 1599, 379), fill=(92, 92, 100))
    for x in range(0, 1600, 80):
        draw.rectangle((x, 380, x + 39, 399), fill=(226, 196, 60))
        draw.rectangle((x + 40, 380, x + 79, 399), fill=(60, 60, 66))
    vertical_gradient(picture, (0, 400, 1600, 600), (112, 110, 120), (84, 82, 92))
    # Roof pillars and the station signs along the way.
    for x in range(100, 1600, 300):
        draw.rectangle((x, 120, x + 12, 360), fill=(70, 70, 78))
        draw.rectangle((x - 40, 110, x + 52, 122), fill=(70, 70, 78))
    for x, text in ((380, "はるの駅"), (980, "のりば 1"), (1380, "出口 →")):
        draw.rectangle((x, 200, x + 160, 250), fill=(30, 100, 60), outline=(240, 240, 240), width=2)
        label(draw, (x, 200, x + 160, 250), text, 22, (255, 255, 255))
    return picture


def wipe_mask():
    picture = Image.new("RGB", (800, 600))
    pixels = picture.load()
    for y in range(600):
        for x in range(800):
            v = (x + y) * 255 // 1398
            pixels[x, y] = (v, v, v)
    return picture


def main():
    save(panorama(), "APANO")
    save(wipe_mask(), "WIPE01")


if __name__ == "__main__":
    main()
