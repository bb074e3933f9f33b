"""Drawing with lettering for the demo's picture generators (Pillow).

The labels use the IPA faces that Vestra's own text uses (fonts-ipafont-gothic,
fonts-ipafont-mincho), so the pictures read like the game's text. Pictures are
written as 8-bit RGB PNG into demo/vs_gra/, the engine's pictures carrying their
masks as pictures of their own.
"""
import os

from PIL import Image, ImageDraw, ImageFont

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GRA = os.path.join(DEMO, "vs_gra")
GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"
MINCHO = "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf"


def font(size, face=GOTHIC):
    return ImageFont.truetype(face, size)


def canvas(width, height, colour=(0, 0, 0)):
    picture = Image.new("RGB", (width, height), colour)
    return picture, ImageDraw.Draw(picture)


def label(draw, box, text, size, colour, face=GOTHIC, shadow=None):
    """Draws text centred in box (x1, y1, x2, y2), x2 and y2 exclusive."""
    f = font(size, face)
    left, top, right, bottom = draw.textbbox((0, 0), text, font=f)
    x = (box[0] + box[2] - (right - left)) / 2 - left
    y = (box[1] + box[3] - (bottom - top)) / 2 - top
    if shadow:
        draw.text((x + 1, y + 1), text, font=f, fill=shadow)
    draw.text((x, y), text, font=f, fill=colour)


def text_at(draw, xy, text, size, colour, face=GOTHIC):
    draw.text(xy, text, font=font(size, face), fill=colour)


def plate(draw, box, fill, edge=None, radius=6, width=2):
    """A rounded button or panel; box is (x1, y1, x2, y2) with x2 and y2 exclusive."""
    draw.rounded_rectangle((box[0], box[1], box[2] - 1, box[3] - 1), radius=radius, fill=fill,
                           outline=edge, width=width if edge else 0)


def vertical_gradient(picture, box, top, bottom):
    draw = ImageDraw.Draw(picture)
    x1, y1, x2, y2 = box
    for y in range(y1, y2):
        t = (y - y1) / max(1, y2 - y1 - 1)
        draw.line((x1, y, x2 - 1, y), fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))


def save(picture, name):
    picture.convert("RGB").save(os.path.join(GRA, name + ".png"), optimize=True)


def side_by_side(picture, mask):
    """A picture with its grey mask to its right, as the quick buttons and knobs take them."""
    out = Image.new("RGB", (picture.width * 2, picture.height))
    out.paste(picture.convert("RGB"), (0, 0))
    out.paste(mask.convert("RGB"), (picture.width, 0))
    return out


def stacked(picture, mask):
    """A picture over its grey mask, as the choice rows take them."""
    out = Image.new("RGB", (picture.width, picture.height * 2))
    out.paste(picture.convert("RGB"), (0, 0))
    out.paste(mask.convert("RGB"), (0, picture.height))
    return out


def load(name):
    return Image.open(os.path.join(GRA, name + ".png")).convert("RGB")
