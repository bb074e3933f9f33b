#!/usr/bin/python3
"""Writes the pictures of the demo's dusk platform (vs_data/platform_demo.txt)
into vs_gra/ as PNG, each the dusk platform AST02 with a level crossing beyond
the platform's end:

AST02K    the crossing with its lamps dark
AST02K1   the left lamp lit, AST02K2 the right one: `bg_anim` shows them in
          turn while the train comes, as a crossing's lamps flash

Run make_layer_pictures.py first (it draws AST02). Needs Pillow.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lettering import GRA, save  # noqa: E402
from PIL import Image, ImageDraw  # noqa: E402

POST_X = 738           # the post's left edge; it stands on the ground behind the platform
LAMPS = [(712, 272), (770, 272)]
LAMP_R = 11


def crossing(lit):
    picture = Image.open(os.path.join(GRA, "AST02.png")).convert("RGB")
    draw = ImageDraw.Draw(picture)
    dark, black, yellow = (40, 40, 44), (24, 24, 26), (250, 200, 40)
    # The post and its foot.
    draw.rectangle((POST_X, 196, POST_X + 7, 360), fill=dark)
    draw.rectangle((POST_X - 8, 352, POST_X + 15, 360), fill=dark)
    # The crossbuck: two boards in yellow and black stripes.
    for sign in (1, -1):
        board = Image.new("RGBA", (90, 14), (0, 0, 0, 0))
        bdraw = ImageDraw.Draw(board)
        for k in range(0, 90, 15):
            bdraw.rectangle((k, 0, k + 7, 13), fill=yellow + (255,))
            bdraw.rectangle((k + 8, 0, k + 14, 13), fill=black + (255,))
        turned = board.rotate(28 * sign, resample=Image.BICUBIC, expand=True)
        picture.paste(turned, (POST_X + 4 - turned.width // 2, 214 - turned.height // 2), turned)
    # The lamp bar with its two lamps under hoods.
    draw.rectangle((LAMPS[0][0], LAMPS[0][1] - 3, LAMPS[1][0], LAMPS[0][1] + 3), fill=dark)
    for n, (x, y) in enumerate(LAMPS):
        draw.ellipse((x - LAMP_R - 4, y - LAMP_R - 4, x + LAMP_R + 4, y + LAMP_R + 4), fill=black)
        on = lit == n
        if on:
            # The glow around a lit lamp.
            draw.ellipse((x - LAMP_R - 9, y - LAMP_R - 9, x + LAMP_R + 9, y + LAMP_R + 9),
                         outline=(255, 110, 80), width=3)
        draw.ellipse((x - LAMP_R, y - LAMP_R, x + LAMP_R, y + LAMP_R),
                     fill=(255, 60, 40) if on else (90, 30, 30))
        # The hood over the lamp's top.
        draw.arc((x - LAMP_R - 6, y - LAMP_R - 8, x + LAMP_R + 6, y + LAMP_R + 4), 195, 345, fill=black, width=5)
    return picture


def main():
    save(crossing(None), "AST02K")
    save(crossing(0), "AST02K1")
    save(crossing(1), "AST02K2")


if __name__ == "__main__":
    main()
