#!/usr/bin/env python3
"""Writes the demo's layer pictures into vs_gra/ as PNG:

AST01, AST02   the platform in the morning and at dusk (800x600)
AROOF          the roof of the platform, picture and mask side by side
               (2 x 800x600), drawn over AST01 by the background set "#ROOF"
B01A, M01A     Misaki standing, and her mask (200x520)
B02A, M02A     Kenta standing, and his mask
OSIGN          the station sign, picture and mask side by side (2 x 320x80)
"""
import os
import sys

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, DEMO)
from make_text_pictures import write_png  # noqa: E402


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def platform(sky_top, sky_low, lamp):
    def pixel(x, y):
        if y < 360:
            return mix(sky_top, sky_low, y / 360)
        if y < 380:
            return (90, 90, 96)  # the platform edge
        if y < 400:
            return (230, 200, 60) if (x // 40) % 2 == 0 else (60, 60, 64)  # tactile strip
        shade = 110 - (y - 400) // 8
        return (shade, shade, shade + 6)
    return lambda x, y: lamp if (x - 640) ** 2 + (y - 120) ** 2 < 400 else pixel(x, y)


def roof(x, y):
    # Left half: dark beams; right half: the mask, solid where the beams are.
    lx = x % 800
    on = y < 40 or (lx % 100) < 12
    if x < 800:
        return (50, 44, 40) if on else (0, 0, 0)
    return (255, 255, 255) if on else (0, 0, 0)


def person(colour, hair):
    def shape(x, y):
        head = (x - 100) ** 2 + (y - 70) ** 2 < 48 ** 2
        body = 140 <= y < 520 and abs(x - 100) < 40 + (y - 140) // 8
        if head:
            return hair if y < 60 else (240, 210, 190)
        if body:
            return colour
        return None
    return shape


def picture_of(shape):
    return lambda x, y: shape(x, y) or (0, 0, 0)


def mask_of(shape):
    return lambda x, y: (255, 255, 255) if shape(x, y) else (0, 0, 0)


def sign(x, y):
    lx = x % 320
    border = lx < 6 or lx >= 314 or y < 6 or y >= 74
    if x < 320:
        if border:
            return (240, 240, 240)
        return (30, 80, 160) if (lx // 20 + y // 20) % 5 else (250, 250, 250)
    return (255, 255, 255) if border or 8 < y < 72 else (128, 128, 128)


def main():
    write_png("AST01", 800, 600, platform((120, 170, 230), (230, 236, 240), (255, 250, 220)))
    write_png("AST02", 800, 600, platform((60, 40, 110), (250, 150, 80), (255, 200, 120)))
    write_png("AROOF", 1600, 600, roof)
    misaki = person((200, 90, 120), (60, 30, 20))
    kenta = person((60, 90, 160), (20, 20, 20))
    write_png("B01A", 200, 520, picture_of(misaki))
    write_png("M01A", 200, 520, mask_of(misaki))
    write_png("B02A", 200, 520, picture_of(kenta))
    write_png("M02A", 200, 520, mask_of(kenta))
    write_png("OSIGN", 640, 80, sign)


if __name__ == "__main__":
    main()
