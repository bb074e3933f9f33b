#!/usr/bin/python3
"""Writes the pictures of the demo's ending (vs_data/ending_demo.txt) into
vs_gra/ as PNG:

PETAL_000 ... PETAL_019   cherry petals drifting down, the frames `efxanim`
                          plays over the screen: each 1600x600, the petals on
                          the left and their mask on the right (white where a
                          petal covers the screen, black where the frame shows)

The petals fall from above the screen and drift with the wind, each turning as
it goes, so the frames read as one motion at 80 ms a frame. Needs Pillow.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lettering import save  # noqa: E402
from PIL import Image, ImageDraw  # noqa: E402

FRAMES = 20
PETALS = 70


def petal_shape(size, angle, colour):
    """One petal, an ellipse with a notch, turned by angle, on a transparent square."""
    w, h = size, size * 2 // 3
    side = size * 2
    shape = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    draw = ImageDraw.Draw(shape)
    draw.ellipse((side // 2 - w // 2, side // 2 - h // 2, side // 2 + w // 2, side // 2 + h // 2),
                 fill=colour + (255,))
    # The notch at the petal's tip.
    draw.polygon([(side // 2 + w // 2 + 1, side // 2 - 2), (side // 2 + w // 2 - 3, side // 2),
                  (side // 2 + w // 2 + 1, side // 2 + 2)], fill=(0, 0, 0, 0))
    return shape.rotate(angle, resample=Image.BICUBIC)


def main():
    rng = random.Random(7)
    petals = []
    for _ in range(PETALS):
        petals.append({
            "x": rng.uniform(-100, 800), "y": rng.uniform(-600, 500),
            "fall": rng.uniform(14, 26), "drift": rng.uniform(6, 14),
            "size": rng.randint(12, 22), "angle": rng.uniform(0, 360), "turn": rng.uniform(-25, 25),
            "colour": rng.choice([(255, 190, 210), (250, 170, 196), (255, 214, 226), (240, 150, 180)]),
            "sway": rng.uniform(0, 2 * math.pi),
        })
    for frame in range(FRAMES):
        picture = Image.new("RGB", (800, 600), (0, 0, 0))
        mask = Image.new("L", (800, 600), 0)
        for p in petals:
            x = p["x"] + p["drift"] * frame + 10 * math.sin(p["sway"] + frame * 0.5)
            y = p["y"] + p["fall"] * frame
            shape = petal_shape(p["size"], p["angle"] + p["turn"] * frame, p["colour"])
            at = (int(x), int(y))
            picture.paste(shape.convert("RGB"), at, shape)
            mask.paste(255, at, shape)
        out = Image.new("RGB", (1600, 600))
        out.paste(picture, (0, 0))
        out.paste(mask.convert("RGB"), (800, 0))
        save(out, "PETAL_%03d" % frame)


if __name__ == "__main__":
    main()
