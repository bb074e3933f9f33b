#!/usr/bin/env python3
"""Writes the demo game's sound sources: a looping chord progression for the
music archive, a chime for the effect archive, a station hum that loops (every
member of the third effect archive loops) and two short sung lines standing
in for voices. Run from the demo folder; vsa packs the WAV files."""
import math
import os
import struct
import wave

RATE = 22050


def write(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32768, min(32767, int(s)))) for s in samples))


def note(hz, seconds, level, attack=0.02, release=0.2):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) * min(1.0, (seconds - t) / release)
        out.append(level * env * (math.sin(2 * math.pi * hz * t) + 0.3 * math.sin(4 * math.pi * hz * t)))
    return out


def mix(*parts):
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(n)]


def chord(hzs, seconds):
    return mix(*[note(h, seconds, 2500) for h in hzs])


# Two seconds each of C, A minor, F and G: an eight-second loop.
music = []
for c in ([261.6, 329.6, 392.0], [220.0, 261.6, 329.6], [174.6, 220.0, 261.6], [196.0, 246.9, 293.7]):
    music += chord(c, 2.0)
write("vs_bgm/M01.wav", music)

write("vs_se0/SE01.wav", mix(note(880.0, 0.6, 6000, release=0.5), note(1318.5, 0.6, 3000, release=0.5)))

# The platform's hum: two low tones beating slowly, whole periods so the loop has no seam.
hum = [1500 * math.sin(2 * math.pi * 110 * i / RATE) + 1000 * math.sin(2 * math.pi * 111 * i / RATE)
       for i in range(RATE * 2)]
write("vs_se2/SEL01.wav", hum)


def line(pitches, syllable=0.18):
    out = []
    for p in pitches:
        out += note(p, syllable, 7000, attack=0.01, release=0.06)
    return out


write("vs_ogg1/V001.wav", line([392, 440, 494, 440, 392, 330]))
write("vs_ogg1/V002.wav", line([330, 294, 330, 392, 330]))
