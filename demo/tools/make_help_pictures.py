#!/usr/bin/python3
"""Writes the demo's help screen (F3) into vs_gra/ as PNG:

plug_0    the screen: its title and the place of the explanation line
plug_1    the 22 keys and controls in their resting look, and the close button
plug_2    the same in their hovered look
plug_exp  one 616x28 explanation strip per region, 23 strips stacked

The regions are the engine's fixed layout: two columns (x 35-397, 402-764) of
eleven rows 40 high (from y 26, 71, 116, 161, 206, 258, 303, 348, 393, 438, 490),
the close button at (653, 552)-(790, 580); the explanation line at (9, 552).
Needs Pillow.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lettering import canvas, label, plate, save, text_at, vertical_gradient  # noqa: E402
from PIL import Image  # noqa: E402

ROWS = [26, 71, 116, 161, 206, 258, 303, 348, 393, 438, 490]
COLUMNS = [(35, 397), (402, 764)]
CLOSE = (653, 552, 790, 580)

# (key, what it does, the line shown while the pointer is on it), regions 1-22.
ENTRIES = [
    ("左クリック", "文章を進める・選ぶ", "文章を次へ進めます。選択肢やボタンはクリックで選びます。"),
    ("右クリック", "メニュー", "オート、スキップ、ログ、セーブ、ロード、設定のメニューを開きます。"),
    ("ホイール上", "前のページ", "読み終えたページを一枚ずつさかのぼって見直せます。"),
    ("ホイール下", "文章を進める", "クリックと同じように文章を次へ進めます。"),
    ("BackSpace", "ログ", "これまでの文章の記録を開きます。声のある行は押すと聞き直せます。"),
    ("←", "ページを戻す", "前のページを見直します。クリックで今のページに戻ります。"),
    ("W", "ウィンドウを消す", "文章のウィンドウを消して絵だけを見ます。もう一度押すと戻ります。"),
    ("S", "セーブ", "セーブの一覧を開き、好きな番号に記録します。"),
    ("Q", "クイックセーブ", "確かめずにすぐ記録します。クイックロードで戻れます。"),
    ("↑ ↓", "選択肢を移る", "選択肢が出ている間、マウスを上下の選択肢へ動かします。"),
    ("Alt+Enter", "全画面", "ウィンドウと全画面を切り替えます。"),
    ("F1", "設定画面", "画面、文字の速さ、スキップ、音量などを変えます。"),
    ("F2", "ロード", "ロードの一覧を開きます。"),
    ("F3", "この説明", "この画面です。右クリックか「閉じる」で話に戻ります。"),
    ("F4", "ログ", "これまでの文章の記録を開きます。"),
    ("F5", "スキップ", "読んだことのある文章を飛ばします。新しい文章で止まります。"),
    ("F6", "オートを速く", "オートで文章が進む速さを上げます。"),
    ("F7", "オート", "文章がひとりでに進みます。右のゲージが速さです。"),
    ("F8", "オートを遅く", "オートで文章が進む速さを下げます。"),
    ("F9", "クイックロード", "クイックセーブした所に戻ります。"),
    ("F10", "ウィンドウを消す", "文章のウィンドウを消して絵だけを見ます。"),
    ("F11", "声をもう一度", "最後に聞いた声をもう一度再生します。"),
]
CLOSE_LINE = "話に戻ります。"


def regions():
    for c, (x1, x2) in enumerate(COLUMNS):
        for y in ROWS:
            yield (x1, y, x2, y + 40)


def base():
    picture, draw = canvas(800, 600)
    vertical_gradient(picture, (0, 0, 800, 600), (24, 30, 58), (42, 36, 72))
    text_at(draw, (40, 532), "ヘルプ ― 操作の説明（キーやボタンに重ねると説明が出ます）", 13, (170, 176, 210))
    draw.rectangle((9, 552, 624, 579), fill=(14, 16, 30), outline=(90, 100, 150))
    return picture


def controls(lit):
    picture = base()
    from PIL import ImageDraw
    draw = ImageDraw.Draw(picture)
    fill, edge, ink = ((206, 136, 44), (255, 214, 140), (255, 255, 255)) if lit else \
        ((40, 46, 80), (100, 110, 150), (225, 228, 240))
    for (x1, y1, x2, y2), (key, name, _) in zip(regions(), ENTRIES):
        plate(draw, (x1, y1, x2, y2), fill, edge, radius=6, width=1)
        label(draw, (x1 + 4, y1, x1 + 124, y2), key, 16, ink)
        draw.line((x1 + 128, y1 + 8, x1 + 128, y2 - 9), fill=edge)
        label(draw, (x1 + 132, y1, x2 - 4, y2), name, 16, ink)
    plate(draw, CLOSE, fill, edge, radius=6, width=1)
    label(draw, CLOSE, "閉じる", 15, ink)
    return picture


def explanations():
    strips = Image.new("RGB", (616, 28 * 23), (14, 16, 30))
    from PIL import ImageDraw
    draw = ImageDraw.Draw(strips)
    lines = [line for _, _, line in ENTRIES] + [CLOSE_LINE]
    for n, line in enumerate(lines):
        text_at(draw, (10, 28 * n + 5), line, 15, (255, 240, 200))
    return strips


def main():
    save(base(), "plug_0")
    save(controls(False), "plug_1")
    save(controls(True), "plug_2")
    save(explanations(), "plug_exp")


if __name__ == "__main__":
    main()
