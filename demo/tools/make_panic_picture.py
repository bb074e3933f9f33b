#!/usr/bin/python3
"""Writes the demo's panic picture, demo/panic.bmp: the harmless screen that
covers the game when the right-click action is "パニック" (a spreadsheet of
sales figures), an 800x600 24-bit Windows bitmap that the build puts into the
game folder. Needs Pillow.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lettering import DEMO, canvas, font, label, text_at  # noqa: E402

COLUMNS = ["", "4月", "5月", "6月", "合計"]
ROWS = [("東京", [1240, 1315, 1402]), ("大阪", [980, 1012, 1105]), ("名古屋", [612, 655, 690]),
        ("福岡", [455, 470, 512]), ("札幌", [388, 402, 436]), ("仙台", [301, 322, 340])]


def sheet():
    picture, draw = canvas(800, 600, (255, 255, 255))
    # The title bar, menu and tool rows of an office program.
    draw.rectangle((0, 0, 799, 27), fill=(33, 115, 70))
    text_at(draw, (10, 5), "第1四半期 売上集計.xlsx", 15, (255, 255, 255))
    draw.rectangle((0, 28, 799, 55), fill=(243, 243, 243))
    for n, item in enumerate(["ファイル", "ホーム", "挿入", "数式", "データ", "校閲", "表示"]):
        text_at(draw, (12 + n * 74, 33), item, 14, (40, 40, 40))
    draw.rectangle((0, 56, 799, 83), fill=(250, 250, 250))
    draw.rectangle((60, 61, 300, 78), outline=(190, 190, 190), fill=(255, 255, 255))
    text_at(draw, (10, 61), "E3", 13, (60, 60, 60))
    text_at(draw, (66, 61), "=SUM(B3:D3)", 13, (60, 60, 60))
    # The grid: column letters, row numbers, cells of 120x26 from (40, 110).
    left, top, w, h = 40, 110, 120, 26
    draw.rectangle((0, 84, 799, 109), fill=(233, 233, 233))
    for c in range(7):
        label(draw, (left + c * w, 84, left + (c + 1) * w, 109), "ABCDEFG"[c], 13, (80, 80, 80))
    for r in range(18):
        y = top + r * h
        draw.rectangle((0, y, left - 1, y + h - 1), fill=(233, 233, 233))
        label(draw, (0, y, left, y + h), str(r + 1), 12, (80, 80, 80))
    for c in range(8):
        draw.line((left + c * w, 84, left + c * w, 599), fill=(212, 212, 212))
    for r in range(19):
        draw.line((0, top + r * h, 799, top + r * h), fill=(212, 212, 212))
    text_at(draw, (left + 6, top + 5), "支店別 売上（万円）", 14, (30, 30, 30))
    y = top + h
    draw.rectangle((left + 1, y + 1, left + 5 * w - 1, y + h - 1), fill=(226, 239, 218))
    for c, name in enumerate(COLUMNS):
        label(draw, (left + c * w, y, left + (c + 1) * w, y + h), name, 14, (30, 30, 30))
    for r, (branch, sales) in enumerate(ROWS):
        y = top + (r + 2) * h
        text_at(draw, (left + 8, y + 5), branch, 14, (30, 30, 30))
        for c, value in enumerate(sales + [sum(sales)]):
            # Figures stand right-aligned in their cells.
            text = "{:,}".format(value)
            x2 = left + (c + 2) * w - 8
            text_at(draw, (x2 - draw.textlength(text, font=font(14)), y + 5), text, 14, (30, 30, 30))
    # The sheet tabs at the foot.
    draw.rectangle((0, 574, 799, 599), fill=(243, 243, 243))
    draw.rectangle((40, 574, 140, 599), fill=(255, 255, 255), outline=(200, 200, 200))
    label(draw, (40, 574, 140, 599), "集計", 13, (33, 115, 70))
    label(draw, (140, 574, 240, 599), "明細", 13, (90, 90, 90))
    return picture


def main():
    sheet().save(os.path.join(DEMO, "panic.bmp"))


if __name__ == "__main__":
    main()
