#!/usr/bin/env python3
"""Writes the demo's text log pictures into vs_gra/ as PNG:

sys_bl_bar  scroll bar, 571 rows: colour at x 0-31, highlighted colour at x 32-63,
            mask at x 96-127; the up button is rows 0-19, the down button 551-570
sys_bl_cur  scroll thumb: colour in the left half, mask in the right half
sys_blVR    voice mark: a small speaker, colour over mask
sys_blVR2   the voice mark under the mouse
"""
import math

from make_text_pictures import clamp, inside_rounded, write_png

BAR_W, BAR_H, BUTTON = 32, 571, 20
THUMB_W, THUMB_H = 24, 30
MARK_W, MARK_H = 24, 20


def arrow(x, y, up):
    """Coverage of a triangle in a 32 x 20 button."""
    cy = y if up else BUTTON - 1 - y
    if not 5 <= cy <= 14:
        return 0.0
    half = 8 * (cy - 5) / 9
    return max(0.0, min(1.0, half - abs(x + 0.5 - 16) + 0.5))


def bar(x, y):
    part, cx = divmod(x, BAR_W)
    button = y < BUTTON or y >= BAR_H - BUTTON
    if part == 3:  # mask
        if button:
            v = 220 * inside_rounded(cx, y % (BAR_H - BUTTON), BAR_W, BUTTON, 5)
        else:
            v = 110 if 6 <= cx <= 25 else 0
        return (clamp(v),) * 3
    if part == 2:
        return (0, 0, 0)
    lit = part == 1
    if button:
        ink = arrow(cx, y if y < BUTTON else y - (BAR_H - BUTTON), y < BUTTON)
        base = (90, 120, 190) if lit else (40, 60, 120)
        return tuple(clamp(b + (255 - b) * ink) for b in base)
    return (70, 90, 150) if lit else (30, 40, 80)


def thumb(x, y):
    colour = x < THUMB_W
    cx = x if colour else x - THUMB_W
    cover = inside_rounded(cx, y, THUMB_W, THUMB_H, 6)
    if colour:
        shade = 1.0 - 0.3 * y / THUMB_H
        return (clamp(200 * shade), clamp(215 * shade), clamp(255 * shade))
    return (clamp(230 * cover),) * 3


def speaker(x, y, colour_rgb):
    colour = y < MARK_H
    cy = (y if colour else y - MARK_H) + 0.5
    cx = x + 0.5
    body = 3 <= cx <= 8 and 7 <= cy <= 13
    cone = 8 <= cx <= 13 and abs(cy - 10) <= (cx - 8) * 0.9 + 3
    r = math.hypot(cx - 10, cy - 10)
    waves = cx > 14 and any(abs(r - w) < 0.9 for w in (6, 9))
    inside = body or cone or waves
    if colour:
        return colour_rgb if inside else (0, 0, 0)
    return (230 if inside else 0,) * 3


def main():
    write_png("sys_bl_bar", BAR_W * 4, BAR_H, bar)
    write_png("sys_bl_cur", THUMB_W * 2, THUMB_H, thumb)
    write_png("sys_blVR", MARK_W, MARK_H * 2, lambda x, y: speaker(x, y, (150, 200, 255)))
    write_png("sys_blVR2", MARK_W, MARK_H * 2, lambda x, y: speaker(x, y, (255, 230, 120)))


if __name__ == "__main__":
    main()
