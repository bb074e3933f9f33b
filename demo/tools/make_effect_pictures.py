#!/usr/bin/env python3
"""Writes the demo's effect scene sources:

vs_gra/MANPU1          a comic symbol (an exclamation mark in a burst), picture and
                       mask side by side (2 x 48x48)
vs_anim/TRAIN.vanim    the recipe of the animation "TRAIN": a train crossing a
                       320x160 window in 12 frames of 80 ms, a hold frame and a
                       signal lamp drawn as a partial frame, with a horn sound
vs_anim/TRAIN.frames/  its pictures and sound (vsa packs only the recipe)
"""
import math
import os
import struct
import sys
import wave

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, DEMO)
import make_text_pictures  # noqa: E402


def write_png(folder, name, width, height, pixel):
    make_text_pictures.OUT = os.path.join(DEMO, folder)
    os.makedirs(make_text_pictures.OUT, exist_ok=True)
    make_text_pictures.write_png(name, width, height, pixel)


def burst(x, y):
    lx = x % 48
    dx, dy = lx - 24, y - 24
    r = math.hypot(dx, dy)
    spikes = 18 + 5 * math.cos(8 * math.atan2(dy, dx))
    inside = r < spikes
    mark = (abs(dx) < 4 and 10 <= y <= 30) or (abs(dx) < 4 and 34 <= y <= 38)
    if x < 48:
        if mark:
            return (200, 20, 20)
        return (255, 240, 120) if inside else (0, 0, 0)
    return (255, 255, 255) if inside else (0, 0, 0)


write_png("vs_gra", "MANPU1", 96, 48, burst)

W, H, FRAMES = 320, 160, 12
ANIM = os.path.join("vs_anim", "TRAIN.frames")


def scene(train_x):
    def pixel(x, y):
        if 70 <= y < 130 and train_x <= x < train_x + 200:
            if 80 <= y < 100 and (x - train_x) % 40 < 28:
                return (180, 220, 255)  # windows
            return (40, 120, 60) if y < 110 else (30, 30, 36)
        if y >= 130:
            return (90, 90, 96)  # the platform
        return (150 + y // 2, 190 + y // 4, 235)  # sky
    return pixel


for i in range(FRAMES):
    write_png(ANIM, "f%02d" % i, W, H, scene(W - i * 45))
write_png(ANIM, "lamp", 16, 16, lambda x, y: (255, 60, 40) if (x - 8) ** 2 + (y - 8) ** 2 < 40 else (20, 20, 20))

RATE = 22050
samples = []
for i in range(int(0.8 * RATE)):
    t = i / RATE
    env = min(1.0, t / 0.05) * min(1.0, (0.8 - t) / 0.2)
    samples.append(int(5000 * env * (math.sin(2 * math.pi * 311 * t) + math.sin(2 * math.pi * 370 * t))))
with wave.open(os.path.join(DEMO, ANIM, "horn.wav"), "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(b"".join(struct.pack("<h", s) for s in samples))

recipe = ["# Made by tools/make_effect_pictures.py.", "period 80", "size %d %d" % (W, H), "sound TRAIN.frames/horn.wav"]
for i in range(FRAMES):
    recipe.append("full TRAIN.frames/f%02d.png" % i)
    if i == 5:
        recipe.append("hold")
        recipe.append("partial 296 8 TRAIN.frames/lamp.png")
with open(os.path.join(DEMO, "vs_anim", "TRAIN.vanim"), "w") as f:
    f.write("\n".join(recipe) + "\n")
