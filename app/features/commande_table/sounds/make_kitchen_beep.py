#!/usr/bin/env python3
"""Writes kitchen_beep.wav, the kitchen display's new-order beep: one short
bright tone (the display plays it twice, 350 ms apart). 8 kHz mono 16-bit
PCM keeps the file at a couple of kilobytes.

    python3 make_kitchen_beep.py         # rewrites kitchen_beep.wav here
"""
import math
import os
import struct
import wave

RATE = 8000
FREQ = 1568.0  # G6: heard over a kitchen's extractor fans
TONE_S = 0.18
FADE_S = 0.008  # a few milliseconds of fade keep the edges from clicking
VOLUME = 0.6


def main():
    count = int(RATE * TONE_S)
    fade = int(RATE * FADE_S)
    samples = []
    for i in range(count):
        envelope = min(1.0, i / fade, (count - 1 - i) / fade)
        samples.append(VOLUME * envelope * math.sin(2 * math.pi * FREQ * i / RATE))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kitchen_beep.wav")
    with wave.open(path, "wb") as wav:
        wav.setnchannels(1)
        wav.setsampwidth(2)
        wav.setframerate(RATE)
        wav.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))


if __name__ == "__main__":
    main()
