#!/usr/bin/env python3
"""Writes the demo's text window pictures into vs_gra/ as PNG:

sys_tw      window skin: 180 rows of colour, then 180 rows of opacity (grey)
sys_tw1     tint mask: how strongly each pixel takes the player's tint
sys_clickw  click-wait mark: 8 frames of 24x24 side by side, colour over mask
sys_gaiji   the extra character: a 24x24 heart, coverage in the blue channel
"""
import math
import os
import struct
import zlib

WIDTH, HEIGHT = 776, 200  # TXW_SIZE_X, TXW_SIZE_Y: the auto gauge's column x 776-800 stays free
PLATE = (16, 3, 216, 39)   # the name plate, NP_OFS_X/Y - TXW_OFS_X/Y and NP_SZ_X/Y
MARK, FRAMES = 24, 8      # CLICK_WAIT_SIZE_X/Y, CLICK_WAIT_PAT
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vs_gra")


def write_png(name, width, height, pixel):
    """pixel(x, y) -> (r, g, b)"""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(OUT, name + ".png"), "wb") as f:
        f.write(png)


def clamp(v):
    return max(0, min(255, int(round(v))))


def inside_rounded(x, y, w, h, r):
    """Distance-based coverage (0..1) of a rounded rectangle with a 1-pixel soft edge."""
    cx = min(max(x + 0.5, r), w - r)
    cy = min(max(y + 0.5, r), h - r)
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    return max(0.0, min(1.0, r - d + 0.5))


def border(x, y):
    """Distance to the window's edge, in pixels."""
    return min(x, y, WIDTH - 1 - x, HEIGHT - 1 - y)


def on_plate(x, y):
    return PLATE[0] <= x < PLATE[2] and PLATE[1] <= y < PLATE[3]


def skin(x, y):
    if y < HEIGHT:  # colour: a deep blue with a lighter frame line and the name plate
        # The frame line lies outside the places the quick buttons copy their
        # backgrounds from (682,3 and 740,165), which novel mode keeps.
        d = border(x, y)
        if 1 <= d <= 2:
            return (170, 190, 230)
        if on_plate(x, y):
            return (80, 100, 160) if y == PLATE[3] - 1 else (18, 32, 84)
        shade = 1.0 - 0.35 * (y / HEIGHT)
        return (clamp(10 * shade), clamp(24 * shade), clamp(70 * shade))
    y -= HEIGHT
    a = inside_rounded(x, y, WIDTH, HEIGHT, 12)
    d = border(x, y)
    level = 230 if d <= 2 or on_plate(x, y) else 170
    v = clamp(level * a)
    return (v, v, v)


def tint_mask(x, y):
    # The frame line keeps its own colour; the body takes the player's tint.
    v = 0 if border(x, y) <= 2 else 255
    return (v, v, v)


def click_mark(x, y):
    frame, cx = divmod(x, MARK)
    colour = y < MARK
    cy = y if colour else y - MARK
    # A downward triangle that bobs by up to 4 pixels over the frames.
    bob = round(2 + 2 * math.sin(2 * math.pi * frame / FRAMES))
    top, bottom = 6 + bob, 16 + bob
    if top <= cy <= bottom:
        half = 8 * (bottom - cy) / (bottom - top)
        cover = max(0.0, min(1.0, half - abs(cx + 0.5 - 12) + 0.5))
    else:
        cover = 0.0
    if colour:
        return (255, 240, 200) if cover > 0 else (0, 0, 0)
    v = clamp(255 * cover)
    return (v, v, v)


def heart(x, y):
    u = (x + 0.5 - 12) / 10
    v = (12 - (y + 0.5)) / 10 + 0.25
    inside = (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
    c = 255 if inside else 0
    return (c, c, c)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png("sys_tw", WIDTH, HEIGHT * 2, skin)
    write_png("sys_tw1", WIDTH, HEIGHT, tint_mask)
    write_png("sys_clickw", MARK * FRAMES, MARK * 2, click_mark)
    write_png("sys_gaiji", MARK, MARK, heart)


if __name__ == "__main__":
    main()
