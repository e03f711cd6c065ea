#!/usr/bin/env python3
"""Generates the shelter's effect content: the raid entry zone's ambient loop and its particle picture.

Both are computed here from fixed formulas for this project. Run it again after changing it; the output
is committed so the build needs no Python. Deterministic: the same script writes the same files.
"""
import math
import os
import random
import struct
import wave

from make_maps import png

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

RATE = 22050
SECONDS = 2.0


def ambient_loop():
    """A soft, airy hum that loops without a seam: every tone makes whole cycles over the loop, and the
    wind noise is low-passed around the loop (the filter runs over it twice, keeping the second pass)."""
    count = int(RATE * SECONDS)
    rng = random.Random(8121)
    noise = [rng.uniform(-1.0, 1.0) for _ in range(count)]
    smooth = 0.0
    wind = [0.0] * count
    for lap in range(2):
        for i in range(count):
            smooth += 0.02 * (noise[i] - smooth)
            if lap == 1:
                wind[i] = smooth
    peak = max(abs(v) for v in wind) or 1.0
    samples = []
    for i in range(count):
        t = i / RATE
        swell = 0.75 + 0.25 * math.sin(2 * math.pi * 0.5 * t)  # one swell per loop
        hum = 0.55 * math.sin(2 * math.pi * 110 * t) + 0.3 * math.sin(2 * math.pi * 165 * t)
        shimmer = 0.12 * math.sin(2 * math.pi * 440 * t) * (0.5 + 0.5 * math.sin(2 * math.pi * 1.0 * t))
        value = 0.32 * swell * (hum + shimmer) + 0.25 * wind[i] / peak
        samples.append(max(-32767, min(32767, int(value * 32767))))
    return samples


def write_ambient(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in ambient_loop()))


def particle(size=16):
    """A white, round glow whose alpha falls off from the centre; drawing tints it."""
    pixels = []
    centre = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - centre, y - centre) / (size / 2.0)
            alpha = max(0.0, 1.0 - d) ** 1.6
            pixels.append((255, 255, 255, int(round(alpha * 255))))
    return png(size, size, pixels)


if __name__ == "__main__":
    write_ambient(os.path.join(CONTENT, "Audio", "raid_zone_ambient.wav"))
    os.makedirs(os.path.join(CONTENT, "Effects"), exist_ok=True)
    with open(os.path.join(CONTENT, "Effects", "raid_zone_particle.png"), "wb") as f:
        f.write(particle())
