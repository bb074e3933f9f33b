#!/usr/bin/python3
"""Writes the animation of the demo's ride home (vs_data/route_demo.txt):

vs_anim/WINDOW.vanim    the recipe of the animation "WINDOW": the view from the
                        train's window, half size (400x300), which `animq` plays
                        scaled by two over the whole screen; 30 frames of 66 ms
vs_anim/WINDOW.frames/  its pictures (vsa packs only the recipe)

The sea lies still far off, the hills drift slowly, the poles beside the track
rush past: the layers move at different speeds, so the frames read as one ride.
Needs Pillow.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lettering import DEMO, vertical_gradient  # noqa: E402
from PIL import Image, ImageDraw  # noqa: E402

W, H, FRAMES = 400, 300, 30
FOLDER = "WINDOW.frames"


def frame(n):
    picture = Image.new("RGB", (W, H))
    draw = ImageDraw.Draw(picture)
    # The evening sky and the sea under it.
    vertical_gradient(picture, (0, 0, W, 150), (120, 110, 190), (250, 180, 140))
    vertical_gradient(picture, (0, 150, W, 200), (70, 110, 170), (40, 80, 140))
    for k in range(6):
        y = 158 + k * 7
        x = (k * 53 - n * 2) % W
        draw.line((x, y, x + 30, y), fill=(200, 210, 235), width=1)
    # The sun low over the sea, still.
    draw.ellipse((280, 100, 320, 140), fill=(255, 230, 170))
    # The hills drift slowly from right to left.
    shift = n * 4
    # Headlands between stretches of open sea.
    points = [(x, 200 - 40 * max(0.0, math.sin((x + shift) / 60.0)) ** 1.5
               - 6 * max(0.0, math.sin((x + shift) / 60.0)) * math.sin((x + shift) / 11.0) ** 2)
              for x in range(-10, W + 11, 5)]
    draw.polygon([(-10, 200)] + points + [(W + 10, 200)], fill=(60, 90, 80))
    # The embankment near the track.
    vertical_gradient(picture, (0, 200, W, H), (110, 130, 90), (70, 86, 60))
    # Poles beside the track rush past, 140 pixels apart, 26 pixels a frame.
    for k in range(-1, 4):
        x = k * 140 - (n * 26) % 140 + 60
        draw.rectangle((x, 40, x + 7, 260), fill=(50, 44, 40))
        draw.rectangle((x - 18, 52, x + 25, 57), fill=(50, 44, 40))
    draw.line((0, 58, W, 62), fill=(40, 36, 34), width=1)
    # The window's frame, inside the car: round corners, a dark wall around.
    wall = Image.new("RGB", (W, H), (96, 74, 60))
    hole = Image.new("L", (W, H), 0)
    ImageDraw.Draw(hole).rounded_rectangle((22, 22, W - 23, H - 43), radius=26, fill=255)
    wall.paste(picture, (0, 0), hole)
    wdraw = ImageDraw.Draw(wall)
    wdraw.rounded_rectangle((18, 18, W - 19, H - 39), radius=30, outline=(200, 196, 188), width=5)
    wdraw.rectangle((0, H - 30, W, H), fill=(140, 112, 90))
    wdraw.line((0, H - 30, W, H - 30), fill=(70, 52, 40), width=3)
    return wall


def main():
    folder = os.path.join(DEMO, "vs_anim", FOLDER)
    os.makedirs(folder, exist_ok=True)
    recipe = ["# Made by tools/make_window_animation.py.", "period 66", "size %d %d" % (W, H)]
    for n in range(FRAMES):
        frame(n).save(os.path.join(folder, "f%02d.png" % n), optimize=True)
        recipe.append("full %s/f%02d.png" % (FOLDER, n))
    with open(os.path.join(DEMO, "vs_anim", "WINDOW.vanim"), "w") as f:
        f.write("\n".join(recipe) + "\n")


if __name__ == "__main__":
    main()
