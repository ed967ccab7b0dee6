#!/usr/bin/env python3
"""Writes reservation.wav, the booking alert's ring: two alternating tones
twice over, then a short rest, so that playing it in a loop sounds like a
phone ringing. 8 kHz mono 16-bit PCM keeps the file at a dozen kilobytes.

    python3 make_ring_tone.py            # rewrites reservation.wav here
"""
import math
import os
import struct
import wave

RATE = 8000
HIGH, LOW = 1175.0, 880.0  # D6 and A5: bright enough to cut through a busy room
TONE_S, REST_S = 0.125, 0.25
FADE_S = 0.008  # a few milliseconds of fade keep the tone edges from clicking
VOLUME = 0.55


def tone(freq):
    count = int(RATE * TONE_S)
    fade = int(RATE * FADE_S)
    out = []
    for i in range(count):
        envelope = min(1.0, i / fade, (count - 1 - i) / fade)
        # A touch of the octave makes it sound like a bell rather than a beep.
        value = math.sin(2 * math.pi * freq * i / RATE) + 0.25 * math.sin(4 * math.pi * freq * i / RATE)
        out.append(VOLUME * envelope * value / 1.25)
    return out


def main():
    samples = tone(HIGH) + tone(LOW) + tone(HIGH) + tone(LOW) + [0.0] * int(RATE * REST_S)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reservation.wav")
    with wave.open(path, "wb") as wav:
        wav.setnchannels(1)
        wav.setsampwidth(2)
        wav.setframerate(RATE)
        wav.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))


if __name__ == "__main__":
    main()
