#!/usr/bin/python3
"""Writes the demo's quick-button and configuration pictures into vs_gra/ as PNG:

sys_qbtn     the quick-button sheet: seven labelled 88x18 buttons in three 126-row
             bands (normal, hover, on), their mask in the 88 columns to the right
sys_qbtn2    the hide-window button, 32x30, mask beside it
sys_autobar  the auto-speed gauge frame, 24x200 (the column right of the text
             window), mask beside it
sys_auto     one bar of the gauge (20x8)
CFG_BASE     the configuration screen with every option off, labelled
CFG_PARTS    the same screen with every option on
CFG_KNOB     the volume knob (12x20), mask beside it
CFG_AKNOB    the auto-speed knob (12x20), mask beside it

The rectangles match the CFG_ keys of vs_data/_config.txt. Needs Pillow.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lettering import canvas, label, plate, save, side_by_side, text_at, vertical_gradient  # noqa: E402

# The sheet's rows, top to bottom, as the engine's button table places them.
BUTTONS = ["Q.SAVE", "Q.LOAD", "VOICE", "AUTO", "SKIP", "LOG", "CONFIG"]
BANDS = [  # plate, edge, text: normal, hover, on
    ((34, 44, 84), (110, 130, 190), (215, 222, 240)),
    ((64, 96, 170), (170, 200, 255), (255, 255, 255)),
    ((200, 130, 40), (255, 210, 130), (255, 255, 255)),
]


def quick_buttons():
    picture, draw = canvas(88, 378)
    mask, mdraw = canvas(88, 378)
    for band, (fill, edge, ink) in enumerate(BANDS):
        for i, name in enumerate(BUTTONS):
            top = band * 126 + i * 18
            box = (2, top + 1, 86, top + 17)
            plate(draw, box, fill, edge, radius=4, width=1)
            label(draw, box, name, 11, ink)
            plate(mdraw, box, (225, 225, 225), radius=4)
    save(side_by_side(picture, mask), "sys_qbtn")


def hide_button():
    picture, draw = canvas(32, 30)
    mask, mdraw = canvas(32, 30)
    box = (2, 2, 30, 28)
    plate(draw, box, BANDS[0][0], BANDS[0][1], radius=5, width=1)
    # A window lowered out of sight: its frame over a downward arrow.
    draw.rectangle((8, 7, 23, 11), outline=BANDS[0][2])
    draw.polygon([(10, 15), (21, 15), (15.5, 22)], fill=BANDS[0][2])
    plate(mdraw, box, (225, 225, 225), radius=5)
    save(side_by_side(picture, mask), "sys_qbtn2")


def auto_gauge():
    picture, draw = canvas(24, 200)
    mask, mdraw = canvas(24, 200)
    # The bars stand from y 169 upwards, one per step of speed: "速" (fast) on top.
    plate(draw, (0, 0, 24, 182), (24, 30, 60), (110, 130, 190), radius=5, width=1)
    label(draw, (0, 2, 24, 17), "速", 12, (230, 230, 240))
    plate(mdraw, (0, 0, 24, 182), (200, 200, 200), radius=5)
    save(side_by_side(picture, mask), "sys_autobar")
    bar, _ = canvas(20, 8)
    vertical_gradient(bar, (0, 0, 20, 8), (170, 225, 255), (60, 120, 190))
    save(bar, "sys_auto")


# The configuration screen: (key, rectangle, label) of every option, as in _config.txt.
ROWS = [("画面", 90, "ウィンドウ", "フルスクリーン"),
        ("画面効果", 140, "通常", "高速"),
        ("文字の速さ", 190, "通常", "高速"),
        ("スキップ", 240, "未読で止まる", "すべて"),
        ("ホイール", 290, "ページ戻し", "ログ")]
OPTION_X = [(170, 290), (300, 420)]
SWITCHES = [("BGM", 460), ("ボイス1", 534), ("効果音", 608), ("ボイス2", 682)]  # 64x30 at y 90
VOLUMES = [("全体", 150), ("ボイス", 190), ("効果音", 230), ("BGM", 270)]  # bars at x 550, 200x16
AUTO = (550, 320, 750, 340)
# The right-click action (RC_MODE 0-4): five switches of 100x34 at y 390.
RIGHT_CLICK = [("メニュー", 170), ("絵だけ見る", 280), ("スキップ", 390), ("オート", 500), ("パニック", 610)]
RIGHT_CLICK_Y = (390, 424)
PUSH = [("音声テスト", 40), ("音量を戻す", 190), ("初期設定", 340), ("詳細設定", 490), ("閉じる", 640)]
PUSH_Y, PUSH_W = (530, 566), 120

OFF = ((40, 46, 74), (96, 106, 140), (170, 176, 196))
ON = ((206, 136, 44), (255, 214, 140), (255, 255, 255))


def config_screen(lit):
    picture, draw = canvas(800, 600)
    vertical_gradient(picture, (0, 0, 800, 600), (22, 28, 56), (40, 34, 70))
    text_at(draw, (40, 18), "設定", 32, (240, 240, 250))
    text_at(draw, (120, 32), "CONFIG", 14, (150, 160, 200))
    draw.line((40, 66, 760, 66), fill=(90, 100, 150))
    fill, edge, ink = ON if lit else OFF
    for name, y, first, second in ROWS:
        label(draw, (40, y, 160, y + 34), name, 17, (225, 228, 240))
        for (x1, x2), text in zip(OPTION_X, (first, second)):
            plate(draw, (x1, y, x2, y + 34), fill, edge, radius=6, width=1)
            label(draw, (x1, y, x2, y + 34), text, 14, ink)
    text_at(draw, (460, 70), "サウンド", 13, (170, 180, 210))
    for text, x in SWITCHES:
        plate(draw, (x, 90, x + 64, 120), fill, edge, radius=5, width=1)
        label(draw, (x, 90, x + 64, 120), text, 12, ink)
    for text, y in VOLUMES:
        label(draw, (460, y - 2, 540, y + 18), text, 14, (225, 228, 240))
        draw.rounded_rectangle((550, y + 8, 749, y + 12), radius=2, fill=(16, 18, 30),
                               outline=(100, 110, 150))
    label(draw, (440, 318, 548, 342), "オート速度", 14, (225, 228, 240))
    draw.rounded_rectangle((AUTO[0], AUTO[1] + 8, AUTO[2] - 1, AUTO[1] + 12), radius=2,
                           fill=(16, 18, 30), outline=(100, 110, 150))
    label(draw, (AUTO[0] - 10, 344, AUTO[0] + 30, 360), "遅い", 11, (150, 160, 200))
    label(draw, (AUTO[2] - 30, 344, AUTO[2] + 10, 360), "速い", 11, (150, 160, 200))
    label(draw, (40, RIGHT_CLICK_Y[0], 160, RIGHT_CLICK_Y[1]), "右クリック", 17, (225, 228, 240))
    for text, x in RIGHT_CLICK:
        box = (x, RIGHT_CLICK_Y[0], x + 100, RIGHT_CLICK_Y[1])
        plate(draw, box, fill, edge, radius=6, width=1)
        label(draw, box, text, 14, ink)
    for text, x in PUSH:
        box = (x, PUSH_Y[0], x + PUSH_W, PUSH_Y[1])
        plate(draw, box, fill if lit else (50, 60, 100), edge, radius=8, width=1)
        label(draw, box, text, 15, ink if lit else (230, 232, 245))
    return picture


def knob(colour):
    picture, draw = canvas(12, 20, colour)
    draw.line((6, 3, 6, 16), fill=(60, 60, 80))
    mask, mdraw = canvas(12, 20)
    mdraw.rounded_rectangle((0, 0, 11, 19), radius=3, fill=(255, 255, 255))
    return side_by_side(picture, mask)


def main():
    quick_buttons()
    hide_button()
    auto_gauge()
    save(config_screen(False), "CFG_BASE")
    save(config_screen(True), "CFG_PARTS")
    save(knob((230, 230, 240)), "CFG_KNOB")
    save(knob((120, 200, 255)), "CFG_AKNOB")


if __name__ == "__main__":
    main()
