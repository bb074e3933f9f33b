#!/usr/bin/env python3
"""Writes the demo's quick-button and configuration pictures into vs_gra/ as PNG:

sys_qbtn     the quick-button sheet: eight 88x18 buttons in three 126-row bands
             (normal, hover, on), their mask in the 88 columns to the right
sys_qbtn2    the hide-window button, 32x30, mask beside it
sys_autobar  the auto-speed gauge frame, 32x200, mask beside it
sys_auto     one bar of the gauge (28x8)
CFG_BASE     the configuration screen with every option off
CFG_PARTS    the same screen with every option on
CFG_KNOB     the volume knob (12x20), mask beside it
CFG_AKNOB    the auto-speed knob (12x20), mask beside it

The rectangles match the CFG_ keys of vs_data/_config.txt.
"""
import os
import sys

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, DEMO)
from make_text_pictures import write_png  # noqa: E402

BANDS = [(60, 70, 110), (90, 120, 190), (200, 130, 40)]  # normal, hover, on


def side_by_side(width, picture, mask):
    return lambda x, y: picture(x, y) if x < width else (mask(x - width, y),) * 3


def qbtn_picture(x, y):
    band, row = divmod(y, 126)
    button, by = divmod(row, 18)
    base = BANDS[band]
    # A small mark per button: as many dots as its place from the top.
    dot = 8 <= x < 8 + 8 * (button + 1) and (x - 8) % 8 < 4 and 7 <= by < 11
    if dot:
        return (240, 240, 240)
    shade = 20 if by < 2 else 0
    return tuple(min(255, c + shade) for c in base)


def qbtn_mask(x, y):
    by = (y % 126) % 18
    return 0 if by == 17 or x in (0, 87) else 230


def hide_picture(x, y):
    line = 6 <= x < 26 and y in (14, 15)
    return (240, 240, 240) if line else (60, 70, 110)


def round_mask(w, h):
    return lambda x, y: 0 if (x in (0, w - 1) and y in (0, h - 1)) else 220


def autobar_picture(x, y):
    if y < 19:
        return (200, 130, 40) if abs(x - 16) < (19 - y) // 2 else (40, 40, 60)
    return (40, 40, 60)


def autobar_mask(x, y):
    return 200


def bar(x, y):
    return (120, 200, 255) if 0 < y < 7 else (60, 110, 160)


# Configuration layout (x1, y1, x2, y2).
OPTIONS = [
    (260, 100, 380, 130), (400, 100, 520, 130),   # window / full screen
    (260, 150, 380, 180), (400, 150, 520, 180),   # effects
    (260, 200, 380, 230), (400, 200, 520, 230),   # text speed
    (260, 250, 380, 280), (400, 250, 520, 280),   # skip at unread text
    (260, 300, 380, 330), (400, 300, 520, 330),   # wheel
    (560, 540, 660, 570), (680, 540, 780, 570),   # detail, close
    (440, 540, 540, 570), (320, 540, 420, 570),   # defaults, volume defaults
    (200, 540, 300, 570),                         # voice test
]
SOUND = [(560 + 50 * i, 100, 600 + 50 * i, 130) for i in range(4)]
VOLUME_BARS = [(560, 160 + 40 * i, 760, 176 + 40 * i) for i in range(4)]
AUTO = (560, 330, 710, 350)


def inside(x, y, r):
    return r[0] <= x < r[2] and r[1] <= y < r[3]


def config_picture(lit):
    def pixel(x, y):
        for r in OPTIONS + SOUND:
            if inside(x, y, r):
                edge = x in (r[0], r[2] - 1) or y in (r[1], r[3] - 1)
                if lit:
                    return (255, 230, 120) if edge else (220, 150, 50)
                return (150, 150, 170) if edge else (70, 70, 90)
        for r in VOLUME_BARS + [AUTO]:
            if inside(x, y, r):
                return (50, 50, 60) if r[1] + 6 <= y < r[1] + 10 else (30, 30, 40)
        return (20, 25, 45 + y // 20)
    return pixel


def knob(colour):
    return side_by_side(12, lambda x, y: colour, lambda x, y: 0 if y in (0, 19) else 255)


def main():
    write_png("sys_qbtn", 176, 378, side_by_side(88, qbtn_picture, qbtn_mask))
    write_png("sys_qbtn2", 64, 30, side_by_side(32, hide_picture, round_mask(32, 30)))
    write_png("sys_autobar", 64, 200, side_by_side(32, autobar_picture, autobar_mask))
    write_png("sys_auto", 28, 8, bar)
    write_png("CFG_BASE", 800, 600, config_picture(False))
    write_png("CFG_PARTS", 800, 600, config_picture(True))
    write_png("CFG_KNOB", 24, 20, knob((230, 230, 240)))
    write_png("CFG_AKNOB", 24, 20, knob((120, 200, 255)))


if __name__ == "__main__":
    main()
