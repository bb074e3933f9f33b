#!/usr/bin/env python3
"""Writes Vestra's application icon, one drawing in two forms:

vestra.svg       the scalable icon (hicolor/scalable/apps)
vestra-48.png    48x48 and 256x256 renderings of the same shapes, for desktops
vestra-256.png   that show only bitmap icons (hicolor/NNxNN/apps)

The drawing: an evening sky over a hill, and a game's text window with three
lines of text and the blinking click-wait mark, on a rounded square.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Shapes on a 64x64 canvas, painted in order: (kind, geometry, RGBA).
SHAPES = [
    ("rect", (2, 2, 60, 60, 12), (28, 38, 86, 255)),        # the rounded square
    ("rect", (2, 2, 60, 34, 12), (232, 136, 96, 255)),      # evening sky
    ("rect", (2, 24, 60, 14, 0), (232, 136, 96, 255)),
    ("circle", (44, 20, 7), (255, 222, 140, 255)),          # the sun
    ("circle", (18, 58, 26), (60, 84, 132, 255)),           # the hill
    ("rect", (8, 36, 48, 22, 4), (16, 24, 60, 230)),        # the text window
    ("rect", (13, 41, 30, 3, 1), (240, 240, 250, 255)),     # its three lines
    ("rect", (13, 46, 36, 3, 1), (240, 240, 250, 255)),
    ("rect", (13, 51, 20, 3, 1), (240, 240, 250, 255)),
    ("circle", (48, 52, 2.5), (255, 200, 90, 255)),         # the click-wait mark
]


def clip_to_square(x, y):
    """The whole icon stays inside the first rounded square."""
    return covers(SHAPES[0][0], SHAPES[0][1], x, y)


def covers(kind, g, x, y):
    if kind == "circle":
        cx, cy, r = g
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    left, top, w, h, r = g
    if not (left <= x <= left + w and top <= y <= top + h):
        return False
    nx = min(max(x, left + r), left + w - r)
    ny = min(max(y, top + r), top + h - r)
    return (x - nx) ** 2 + (y - ny) ** 2 <= r * r


def colour_at(x, y):
    out = (0.0, 0.0, 0.0, 0.0)
    if not clip_to_square(x, y):
        return out
    for kind, g, (r, gr, b, a) in SHAPES:
        if covers(kind, g, x, y):
            k = a / 255
            out = (out[0] * (1 - k) + r * k, out[1] * (1 - k) + gr * k, out[2] * (1 - k) + b * k,
                   255.0)
    return out


def write_png(path, size):
    step, samples = 64 / size, 4  # 4x4 samples a pixel smooth the edges
    raw = bytearray()
    for py in range(size):
        raw.append(0)
        for px in range(size):
            acc = [0.0] * 4
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) * step, (py + (sy + 0.5) / samples) * step)
                    for i in range(3):
                        acc[i] += c[i] * c[3] / 255
                    acc[3] += c[3]
            n = samples * samples
            alpha = acc[3] / n
            rgb = [round(acc[i] / n * 255 / alpha) if alpha else 0 for i in range(3)]
            raw.extend(bytes(min(255, v) for v in rgb) + bytes([round(alpha)]))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_svg(path):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">',
             '<clipPath id="square"><rect x="2" y="2" width="60" height="60" rx="12"/></clipPath>',
             '<g clip-path="url(#square)">']
    for kind, g, (r, gr, b, a) in SHAPES:
        fill = f'fill="#{r:02x}{gr:02x}{b:02x}"' + (f' fill-opacity="{a / 255:.2f}"' if a < 255 else "")
        if kind == "circle":
            parts.append(f'<circle cx="{g[0]}" cy="{g[1]}" r="{g[2]}" {fill}/>')
        else:
            parts.append(f'<rect x="{g[0]}" y="{g[1]}" width="{g[2]}" height="{g[3]}" rx="{g[4]}" {fill}/>')
    parts += ["</g>", "</svg>", ""]
    with open(path, "w") as f:
        f.write("\n".join(parts))


if __name__ == "__main__":
    write_svg(os.path.join(HERE, "vestra.svg"))
    for size in (48, 256):
        write_png(os.path.join(HERE, f"vestra-{size}.png"), size)
